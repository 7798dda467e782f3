/*
 * Turns the stick axes into a heading and a velocity. The velocity follows the object's present
 * forward and not the stick, so the character walks in a curve until its heading has caught up.
 */
#include "player/player_motor.h"

#include <cmath>

#include "effects/effects.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "player/player_types.h"

namespace player {

void PlayerMotor::start() {
    rb = getComponent<engine::Rigidbody>();
}

void PlayerMotor::onApplicationQuit() {
    captureRunReport(world());
}

// The arguments are x first, which measures from +Z: (0, 1) gives 0, (1, 0) gives 90 and (-1, 0)
// gives -90.
float PlayerMotor::CalculateDirection(float _h, float _v) {
    return std::atan2(_h, _v) * engine::kRadToDeg;
}

void PlayerMotor::Rotate(float _h, float _v) {
    const float yaw = CalculateDirection(_h, _v);
    const engine::Quat goal = engine::Quat::euler(0.0f, yaw, 0.0f);
    const float turn = _turnSpeed ? _turnSpeed->Value : 0.0f;
    // A turn speed of 10 at a step of 0.02 seconds covers 0.2 of the remaining angle. The clamp
    // keeps a long step from turning past the goal.
    const float fraction = engine::clamp01(turn * world().time().currentDelta());
    object()->setRotation(engine::slerp(object()->rotation(), goal, fraction));
}

void PlayerMotor::MoveForward(float _h, float _v) {
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    const engine::Vec3 f = object()->forward();
    const float s = (_moveSpeed ? _moveSpeed->Value : 0.0f) *
                    float(effects::Effects::factorOf(effects::Effect::WalkSpeed));
    const float dt = world().time().currentDelta();
    body->setVelocity((f * s * dt) * (std::fabs(_h) + std::fabs(_v)) * body->mass);
}

void PlayerMotor::Move(float h, float v) {
    MoveForward(h, v);
    Rotate(h, v);
}

}  // namespace player
