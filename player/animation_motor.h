// The animation front end of the character: feeds the stick deflection to the animator and
// fires the chop animation. Parameters are addressed by cached integer hashes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Animator;
}

namespace player {

struct BaseParameter {
    std::string _parameterName;
    /// 0 = not yet computed.
    int32_t _hash = 0;

    /// The animator hash of the name, computed on first use and kept.
    int32_t Hash();
};

struct FloatParameter : BaseParameter {
    /// Damping time in seconds, passed with every value.
    float _smoothTime = 0.1f;
};

struct TriggerParameter : BaseParameter {};

class AnimationMotor : public engine::Component {
  public:
    FloatParameter _moveParameter;
    TriggerParameter _triggerParameter;
    /// First animator on the object or below it, found at start.
    engine::Ref<engine::Animator> _animator;

    void start() override;
    /// Movement amount |_h| + |_v|, damped.
    void MoveAnimator(float _h, float _v);
    /// The chop trigger.
    void Attack();
};

}  // namespace player
