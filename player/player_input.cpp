/*
 * Carries the stick to the character in two steps that share one variable: InputReader writes the
 * joystick's axes on each frame, and PlayerInput reads them on each physics tick. Several ticks in
 * one frame therefore see the same axes, and a tick may come before that frame's write.
 */
#include "player/player_input.h"

#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "player/animation_motor.h"
#include "player/player_motor.h"

namespace player {

bool PlayerInput::PointerHeld(engine::World& world) {
    engine::Input* input = world.services().input;
    if (!input || !input->pointerHeld()) return false;
    if (auto* ui = world.system<engine::ui::UiSystem>(); ui && ui->pointerCapturedByInterface())
        return false;
    return true;
}

bool PlayerInput::LiftedThisFrame(engine::World& world) {
    engine::Input* input = world.services().input;
    // A release that comes with a new press in the same frame does not count as a lift.
    if (!input || !input->pointerReleased() || input->pointerPressed()) return false;
    if (auto* ui = world.system<engine::ui::UiSystem>(); ui && ui->pointerCapturedByInterface())
        return false;
    return true;
}

void PlayerInput::start() {
    _motor = getComponent<PlayerMotor>();
    _animationMotor = getComponent<AnimationMotor>();
    if (_freezeOnUnHold) _freezeOnUnHold->Value = true;
}

// Without a _freezeOnUnHold variable the pointer is not asked about and the motor is driven on
// every tick.
void PlayerInput::fixedUpdate() {
    const engine::Vec2 axes = _input ? _input->Value : engine::Vec2{};
    const float h = axes.x, v = axes.y;
    // A finger lifted this frame was down for the time these physics ticks stand for: the
    // last direction it gave still carries the player (so a quick flick walks, however slow
    // the frames).
    if (!_freezeOnUnHold || PointerHeld(world()) || LiftedThisFrame(world())) {
        if (PlayerMotor* motor = _motor.get()) {
            // The velocity is set before the turn, so it uses the heading left by the previous
            // tick.
            motor->MoveForward(h, v);
            motor->Rotate(h, v);
        }
    }
    // Stands outside the condition so that the animator keeps receiving the axes while the motor
    // is held back.
    if (AnimationMotor* animation = _animationMotor.get()) animation->MoveAnimator(h, v);
}

void InputReader::start() {
    _joystick = getComponent<engine::ui::Joystick>();
}

void InputReader::update() {
    engine::ui::Joystick* joystick = _joystick.get();
    PlayerInput* input = playerInput.get();
    if (!joystick || !input || !input->_input) return;
    input->_input->Value = engine::Vec2{joystick->Horizontal(), joystick->Vertical()};
}

}  // namespace player
