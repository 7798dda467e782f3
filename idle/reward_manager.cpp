#include "idle/reward_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void RewardManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void RewardManager::Initialize() {}

}  // namespace idle
