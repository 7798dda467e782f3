#include "idle/world_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void WorldManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace idle
