#include "levels/game_manager.h"

#include "frame/reference_manager.h"

namespace levels {

void GameManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace levels
