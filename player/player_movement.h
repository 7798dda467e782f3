// The character's base: the game-state value and its class-wide change notification.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace player {

enum class PlayerState : int32_t {
    MainMenu = 0,
    Running = 1,
    FinalMomentum = 2,
    Falling = 3,
    Complete = 4,
    Fail = 5,
};

class PlayerMovement : public engine::Component {
  public:
    /// Each callback takes the new state (`playerState`).
    using StateChange = engine::Signal<player::PlayerState>;

    player::PlayerState playerState = player::PlayerState::MainMenu;

    /// Shared by every character; the camera rig listens to it.
    static inline StateChange OnPlayerStateChange;

    /// Reads the state.
    player::PlayerState PlayerState() const { return playerState; }
    /// Stores the state, then notifies every listener, even when the value is unchanged.
    void PlayerState(player::PlayerState value);
};

}  // namespace player
