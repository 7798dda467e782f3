// Moves the character along its own facing and eases its heading toward the stick direction.
#pragma once

#include "engine/scene/object.h"
#include "frame/variables.h"
#include "player/player_movement.h"

namespace engine {
class Rigidbody;
}

namespace player {

/// Argument of a bound Move: the two stick axes.
struct MoveAxes {
    float h = 0;
    float v = 0;
};

class PlayerMotor : public PlayerMovement {
  public:
    /// Turning rate factor, per second.
    frame::FloatVariable* _turnSpeed = nullptr;
    /// Forward speed factor (tuned together with the body's mass and the physics step).
    frame::FloatVariable* _moveSpeed = nullptr;
    /// The body on the same object, found at start.
    engine::Ref<engine::Rigidbody> rb;

    void start() override;
    /// The scene is torn down after this: keep the position for the run report.
    void onApplicationQuit() override;

    /// Stick direction in degrees from +Z toward +X, in -180..180.
    static float CalculateDirection(float _h, float _v);
    /// Eases the heading toward the stick direction by the fraction turnSpeed x dt.
    void Rotate(float _h, float _v);
    /// Velocity := (|_h| + |_v|) x forward x speed x dt x mass, replacing the whole vector.
    void MoveForward(float _h, float _v);
    void Move(float h, float v);
    /// Move as content binds it (one record argument).
    void Move(const MoveAxes& axes) { Move(axes.h, axes.v); }
};

}  // namespace player
