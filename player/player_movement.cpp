/*
 * Stores a new state before signalling it, so listeners that read it back see the new value.
 */
#include "player/player_movement.h"

namespace player {

void PlayerMovement::PlayerState(player::PlayerState value) {
    playerState = value;
    if (!OnPlayerStateChange.empty()) OnPlayerStateChange(value);
}

}  // namespace player
