/*
 * Samples keyframed curves and puts a clip into the sorted form that sampling and event firing
 * rely on, so prepare() must run before sample().
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

Vec3 AnimationCurve::sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than the time. With keys 0 at 0 s and 90 at 0.5 s, time 0.25 gives
    // 45.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *it;
    const AnimationKey& a = *(it - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    return lerp(a.value, b.value, (time - a.time) / span);
}

void AnimationClip::prepare() {
    float last = 0;
    for (auto& c : curves) {
        // Stable, so keys sharing a time keep their listed order and make a jump to the last of
        // them.
        std::stable_sort(
            c.keys.begin(), c.keys.end(),
            [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
    }
    std::stable_sort(
        events.begin(), events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!events.empty()) last = std::max(last, events.back().time);
    if (length <= 0) length = last;
}

}  // namespace engine
