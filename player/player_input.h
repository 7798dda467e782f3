// Reads the latest joystick axes on every physics tick and drives the motor and the animation
// front end with them.
#pragma once

#include "engine/scene/object.h"
#include "frame/variables.h"

namespace engine {
class World;
}
namespace engine::ui {
class Joystick;
}

namespace player {

class PlayerMotor;
class AnimationMotor;

class PlayerInput : public engine::Component {
  public:
    /// Latest (horizontal, vertical) axes, written by the joystick reader.
    frame::Vector2Variable* _input = nullptr;
    /// Freeze when the finger is lifted (set to true at start).
    frame::BoolVariable* _freezeOnUnHold = nullptr;
    engine::Ref<PlayerMotor> _motor;
    engine::Ref<AnimationMotor> _animationMotor;

    void start() override;
    void fixedUpdate() override;

    /// The finger is down and did not land on an interface element (a press on a button must
    /// not steer the character).
    static bool PointerHeld(engine::World& world);
    /// The pointer came up this frame (not on the interface) after being held.
    static bool LiftedThisFrame(engine::World& world);
};

/// Copies the on-screen joystick's axes into the player's input variable every frame tick.
class InputReader : public engine::Component {
  public:
    engine::Ref<engine::ui::Joystick> _joystick;
    engine::Ref<PlayerInput> playerInput;

    void start() override;
    void update() override;
};

}  // namespace player
