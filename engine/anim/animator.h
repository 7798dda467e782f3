// Animator: plays an AnimatorController on its object and the objects below it.
//
// Evaluated in the frame tick (update): the playing state (and, during a cross-fade, the state
// faded to) advance by the scaled frame delta times `speed` and the state's speed; events whose
// time is passed fire (once per pass of the clip, forward playback only); then transitions are
// checked; then the curves are sampled and written to local positions, rotations and scales
// (blended during a cross-fade; a property a state's clip does not animate takes its value from
// when the animator bound its objects).
//
// Parameters are addressed by StringToHash(name). Events call registered operations found on the
// components of the animator's own object; bindings (objects and event receivers) are made at
// the first update and again by rebind().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {

class Animator : public Component {
  public:
    AnimatorController* controller = nullptr;
    /// Playback rate of every state.
    float speed = 1;
    /// Advance by unscaled time (plays while the game's time scale is 0).
    bool unscaledTime = false;

    /// 32-bit FNV-1a of the name, reinterpreted as a signed integer (0 is a possible hash).
    static int StringToHash(std::string_view name);

    void setFloat(int hash, float value);
    /// Moves the parameter toward `value` with a critically damped spring taking about
    /// `dampTime` seconds; call every frame with that frame's delta.
    void setFloat(int hash, float value, float dampTime, float deltaTime);
    void setInteger(int hash, int value);
    void setBool(int hash, bool value);
    void setTrigger(int hash);
    void resetTrigger(int hash);
    float getFloat(int hash) const;
    int getInteger(int hash) const;
    bool getBool(int hash) const;
    bool getTrigger(int hash) const;
    bool hasParameter(int hash) const { return findParameter(hash) >= 0; }
    /// By name, for editor-bound events (registered as the op "SetTrigger").
    void setTriggerNamed(const std::string& name) { setTrigger(StringToHash(name)); }

    /// Re-resolves animated objects and event receivers, then resets.
    void rebind();
    /// Back to the default state at time 0 with every parameter at its default.
    void reset();
    /// Jumps to a state (by StringToHash of its name) at a normalised time.
    void play(int stateHash, float normalizedTime = 0);
    /// Cross-fades to a state over `duration` seconds.
    void crossFade(int stateHash, float duration);

    /// The playing state (the source while a cross-fade runs); -1 without a controller.
    int currentStateIndex() const { return current_.state; }
    std::string_view currentStateName() const;
    bool isInState(int stateHash) const;
    /// Playing time of the current state in clip lengths (unwrapped: 2.5 = halfway through the
    /// third loop).
    float normalizedTime() const;
    bool isInTransition() const { return next_.state >= 0; }

    /// An animator that was switched off starts over from its default state when it comes
    /// back, so a re-shown object does not resume mid-animation.
    void onEnable() override;
    void onDisable() override { disabledOnce_ = true; }
    /// The state faded to; -1 outside a cross-fade.
    int nextStateIndex() const { return next_.state; }

    void update() override;

  private:
    bool disabledOnce_ = false;
    struct Param {
        int hash;
        AnimatorParameterType type;
        float f;
        int i;
        bool b;
        Vec3 velocity;  // smoothing state of damped floats (x)
    };
    struct Binding {
        Ref<SceneObject> target;
        AnimatedProperty property;
        Vec3 rest;
        Vec3 a, b;  // sampled values of the two states this frame
        bool hasA, hasB;
    };
    struct BoundClip {
        const AnimationClip* clip = nullptr;
        std::vector<int> curveBinding;                          // per curve: binding index or -1
        std::vector<std::vector<std::function<void()>>> calls;  // per event
    };
    struct Playing {
        int state = -1;
        double time = 0;      // seconds of clip time since the state began
        double prevTime = 0;  // before the last advance
        bool fresh = true;    // no frame has advanced it yet (events at its start time fire)
    };

    int findParameter(int hash) const;
    Param* param(int hash, AnimatorParameterType type) const;
    void syncParams() const;
    void resetParams() const;
    void bind();
    int bindClip(const AnimationClip* clip);
    int findStateByHash(int hash) const;
    void enterState(int state, float normalizedTime);
    void advance(Playing& p, float dt);
    void fireEvents(int state, double from, double to, bool inclusiveStart);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t) const;
    void startTransition(int to, float duration);
    void evaluateTransitions();
    void applyPose();
    float clipLength(int state) const;
    float clipTime(int state, double time) const;
    void warnOnce(int hash, const char* what) const;

    mutable const AnimatorController* paramsController_ = nullptr;
    mutable std::vector<Param> params_;
    const AnimatorController* boundController_ = nullptr;
    bool bound_ = false;
    bool evaluating_ = false;
    bool rebindPending_ = false;
    std::vector<Binding> bindings_;
    std::vector<BoundClip> clips_;
    std::vector<int> stateClip_;  // per state: index into clips_ or -1
    Playing current_;
    Playing next_;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    mutable std::vector<int> warned_;
};

}  // namespace engine
