#include "levels/people_manager.h"

#include "frame/reference_manager.h"

namespace levels {

void PeopleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace levels
