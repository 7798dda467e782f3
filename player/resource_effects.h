// Feedback of a resource node: a rotation shake when it is hit, a grow-in when it regrows.
#pragma once

#include "engine/scene/component.h"
#include "engine/tween/ease.h"
#include "frame/variables.h"

namespace player {

class OnResourceHit : public engine::Component {
  public:
    /// Seconds of the shake.
    frame::FloatVariable* duration = nullptr;
    /// Shake angle per axis, degrees.
    frame::Vector3Variable* strength = nullptr;
    /// Oscillations of the shake.
    frame::IntVariable* vibration = nullptr;
    frame::FloatVariable* randomness = nullptr;
    frame::BoolVariable* fadeOut = nullptr;

    void StartFX() { Tween(); }
    /// Shakes, then turns back to the orientation it had when the shake began (0.1 s).
    void Tween();
};

class OnRegenerate : public engine::Component {
  public:
    /// Seconds of the grow-in.
    frame::FloatVariable* tweenTime = nullptr;
    engine::Ease _easeType = engine::Ease::OutBack;

    /// Grows from nothing to the current local scale.
    void Tween();
};

}  // namespace player
