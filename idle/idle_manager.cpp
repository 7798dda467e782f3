#include "idle/idle_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void IdleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void IdleManager::IncreaseMoney(int32_t) {}

void IdleManager::DecreaseMoney(int32_t) {}

}  // namespace idle
