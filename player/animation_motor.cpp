/*
 * Turns movement and attack calls into animator parameters; until start finds an animator, both
 * calls do nothing.
 */
#include "player/animation_motor.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/scene/world.h"

namespace player {

int32_t BaseParameter::Hash() {
    if (_hash == 0) _hash = engine::Animator::StringToHash(_parameterName);
    return _hash;
}

void AnimationMotor::start() {
    _animator = getComponentInChildren<engine::Animator>();
}

void AnimationMotor::MoveAnimator(float _h, float _v) {
    engine::Animator* animator = _animator.get();
    if (!animator) return;
    // Absolute values keep opposite signs from cancelling: -0.5 and 0.25 give 0.75. A diagonal can
    // exceed 1.
    animator->setFloat(_moveParameter.Hash(), std::fabs(_h) + std::fabs(_v),
                       _moveParameter._smoothTime, world().time().currentDelta());
}

void AnimationMotor::Attack() {
    if (engine::Animator* animator = _animator.get())
        animator->setTrigger(_triggerParameter.Hash());
}

}  // namespace player
