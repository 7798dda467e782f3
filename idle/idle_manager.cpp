#include "idle/idle_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void IdleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace idle
