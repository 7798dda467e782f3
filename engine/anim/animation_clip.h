// Animation clips: keyframed transform curves on objects below an animator, and named events.
//
// Content ("type": "AnimationClip"):
//   {"length": 1.0,
//    "curves": [{"path": "Body/Arm", "property": "LocalRotation",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 90, 0]}]}],
//    "events": [{"time": 0.25, "function": "Footstep", "parameter": "left"}]}
// "path" is relative to the animator's object ("" or "." is the object itself). Values are
// interpolated linearly between keys and held before the first and after the last key.
// Rotation curves hold Euler angles in degrees.
#pragma once

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"

namespace engine {

enum class AnimatedProperty { LocalPosition = 0, LocalRotation = 1, LocalScale = 2 };

struct AnimationKey {
    float time = 0;
    Vec3 value{};
};

struct AnimationCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys;

    /// The value at `time` (keys sorted by time); zero without keys.
    Vec3 sample(float time) const;
};

/// At `time` into the clip, calls the operation `function` (a registered op) on the components
/// of the animator's object, passing `parameter`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string parameter;
};

class AnimationClip : public Asset {
  public:
    /// Seconds; when 0 at load it becomes the time of the last key or event.
    float length = 0;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    /// Sorts keys and events by time and fills in the length. Called by the loader; call it
    /// after building a clip in code.
    void prepare();
    void onLoaded() override { prepare(); }
};

}  // namespace engine
