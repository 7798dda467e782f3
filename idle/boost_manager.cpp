#include "idle/boost_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void BoostManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace idle
