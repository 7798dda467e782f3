// Animator controllers: the parameters, states and transitions an Animator runs.
//
// Content ("type": "AnimatorController"):
//   {"parameters": [{"name": "Speed", "type": "Float"}, {"name": "Jump", "type": "Trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "anim/player/idle", "loop": true},
//               {"name": "Run", "clip": "anim/player/run", "speed": 1.5}],
//    "transitions": [
//      {"from": "Idle", "to": "Run", "duration": 0.2,
//       "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
//      {"from": "any", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "Trigger"}]},
//      {"from": "Land", "to": "Idle", "hasExitTime": true, "exitTime": 1.0}]}
// Condition modes: Greater / Less (float or integer against threshold), Equals / NotEqual
// (integer), True / False (bool), Trigger (a set trigger; consumed when the transition is
// taken). "from": "any" transitions are checked first, from every state (not to the state
// that is already playing unless canTransitionToSelf). Exit times are normalised state time
// (1 = one clip length); a transition with an exit time waits for it as well as its conditions.
// Cross-fades ("duration", seconds of the target state) blend the two states' poses.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/content/asset.h"

namespace engine {

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
enum class AnimatorConditionMode {
    Greater = 0,
    Less = 1,
    Equals = 2,
    NotEqual = 3,
    True = 4,
    False = 5,
    Trigger = 6
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    float threshold = 0;
    int parameterIndex = -1;  // filled by prepare()
};

struct AnimatorState {
    std::string name;
    AnimationClip* clip = nullptr;
    float speed = 1;
    bool loop = true;
};

struct AnimatorTransition {
    /// A state name, or "any".
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    /// Cross-fade length in seconds (0 = cut).
    float duration = 0;
    bool canTransitionToSelf = false;
    int fromIndex = -1;  // -1 = any; filled by prepare()
    int toIndex = -1;
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    /// Empty = the first state.
    std::string defaultState;

    /// Resolves names to indices. Returns false and appends messages for unknown states or
    /// parameters, mismatched condition modes and transitions that could never wait; those
    /// transitions are dropped. Called by the loader (which logs problems as errors); call it
    /// after building a controller in code.
    bool prepare(std::vector<std::string>* problems = nullptr);
    void onLoaded() override;

    int defaultStateIndex() const { return defaultIndex_; }
    int findState(std::string_view name) const;
    int findParameter(std::string_view name) const;

  private:
    int defaultIndex_ = -1;
};

}  // namespace engine
