/*
 * Describes the animation types to the Registry, so that clips, controllers and the Animator
 * component can be handled by type and field name. Member pointers tie each name to its storage,
 * and the two ops give names to Animator methods. Each required() call belongs to the field
 * declared just before it.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"

namespace engine {

void registerAnimationTypes() {
    auto& r = Registry::get();
    // The numbers must match the values of the C++ enum, here LocalPosition = 0 to LocalScale = 2.
    r.enumeration<AnimatedProperty>(
        "AnimatedProperty", {{"LocalPosition", 0}, {"LocalRotation", 1}, {"LocalScale", 2}});
    r.record<AnimationKey>("AnimationKey")
        .field("time", &AnimationKey::time)
        .field("value", &AnimationKey::value);
    // The path may be left out, because an empty path means the animator's own object.
    r.record<AnimationCurve>("AnimationCurve")
        .field("path", &AnimationCurve::path)
        .field("property", &AnimationCurve::property)
        .required()
        .field("keys", &AnimationCurve::keys);
    r.record<AnimationEvent>("AnimationEvent")
        .field("time", &AnimationEvent::time)
        .field("function", &AnimationEvent::function)
        .required()
        .field("parameter", &AnimationEvent::parameter);
    // The length is optional: prepare() derives it from the last key or event when it is not
    // positive.
    r.asset<AnimationClip>("AnimationClip")
        .field("length", &AnimationClip::length)
        .field("curves", &AnimationClip::curves)
        .field("events", &AnimationClip::events);

    r.enumeration<AnimatorParameterType>("AnimatorParameterType",
                                         {{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}});
    // True and Trigger test the same flag. What clears a trigger after use is the type of the
    // parameter, not this mode.
    r.enumeration<AnimatorConditionMode>("AnimatorConditionMode", {{"Greater", 0},
                                                                   {"Less", 1},
                                                                   {"Equals", 2},
                                                                   {"NotEqual", 3},
                                                                   {"True", 4},
                                                                   {"False", 5},
                                                                   {"Trigger", 6}});
    // Parameters of type Trigger ignore defaultBool and start unset.
    r.record<AnimatorParameter>("AnimatorParameter")
        .field("name", &AnimatorParameter::name)
        .required()
        .field("type", &AnimatorParameter::type)
        .required()
        .field("defaultFloat", &AnimatorParameter::defaultFloat)
        .field("defaultInt", &AnimatorParameter::defaultInt)
        .field("defaultBool", &AnimatorParameter::defaultBool);
    r.record<AnimatorCondition>("AnimatorCondition")
        .field("parameter", &AnimatorCondition::parameter)
        .required()
        .field("mode", &AnimatorCondition::mode)
        .required()
        .field("threshold", &AnimatorCondition::threshold);
    // A state may go without a clip. It then has length 0, animates nothing, and its objects show
    // their rest values.
    r.record<AnimatorState>("AnimatorState")
        .field("name", &AnimatorState::name)
        .required()
        .field("clip", &AnimatorState::clip)
        .field("speed", &AnimatorState::speed)
        .field("loop", &AnimatorState::loop);
    // A transition without conditions is taken as soon as its exit time, if it has one, allows. A
    // duration of 0 switches at once, and canTransitionToSelf matters only to transitions whose
    // fromIndex is -1.
    r.record<AnimatorTransition>("AnimatorTransition")
        .field("from", &AnimatorTransition::from)
        .required()
        .field("to", &AnimatorTransition::to)
        .required()
        .field("conditions", &AnimatorTransition::conditions)
        .field("hasExitTime", &AnimatorTransition::hasExitTime)
        .field("exitTime", &AnimatorTransition::exitTime)
        .field("duration", &AnimatorTransition::duration)
        .field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
    r.asset<AnimatorController>("AnimatorController")
        .field("parameters", &AnimatorController::parameters)
        .field("states", &AnimatorController::states)
        .field("transitions", &AnimatorController::transitions)
        .field("defaultState", &AnimatorController::defaultState);

    // Clip events look up ops on the components of the animator's own object, this one included,
    // so a clip can set a trigger or ask for a rebind on its own animator. A rebind asked for that
    // way waits until the frame's evaluation is over.
    r.component<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .op("SetTrigger", &Animator::setTriggerNamed)
        .op("Rebind", &Animator::rebind);
}

}  // namespace engine
