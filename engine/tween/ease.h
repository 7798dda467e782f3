// Easing curves for tweens. The numbering follows the usual tween library (Unset = 0,
// Linear = 1, ...), so content may name an ease or give its number; Unset means the default
// ease (OutQuad).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

// The order is shared with kEaseNames, and content may store the numbers, so inserting or moving
// an enumerator would change the meaning of existing content.
enum class Ease : uint8_t {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;
/// How far the Back eases overshoot.
constexpr float kDefaultOvershoot = 1.70158f;

/// Name of an ease as content writes it ("OutBack"), or "" for a value out of range.
const char* easeName(Ease ease);

/// Registers the "Ease" enumeration with the content registry.
void registerTweenTypes();

namespace ease_detail {
// Four parabolas joined at 4/11, 8/11 and 10/11, each shifted to its own centre and lifted so that
// the pieces meet at 1. For t = 0.5 the second applies: t becomes -1/22, and 0.015625 + 0.75 gives
// 0.765625.
inline float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

/// The curve for t already in 0..1.
[[gnu::always_inline]] inline float curve(Ease ease, float t, float overshoot) {
    // Out curves are the In curves mirrored, 1 - in(u). OutQuad at 0.25 has u = 0.75 and gives
    // 0.4375.
    const float u = 1.0f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(kPi * t));
        case Ease::InQuad:
            return t * t;
        case Ease::Unset:
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            // The factor makes both halves meet at 0.5 when t is 0.5; the higher powers need 4, 8
            // and 16 for the same reason.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1.0f - u * u * u * u * u;
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - 16.0f * u * u * u * u * u;
        case Ease::InExpo:
            // The power alone would give about 0.001 at t = 0, so the end is set exactly; OutExpo
            // does the same at 1.
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f) return t;
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - u * u);
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                            : 0.5f * (std::sqrt(1.0f - 4.0f * u * u) + 1.0f);
        case Ease::InElastic:
            // The decaying sine does not land exactly on 0 and 1, so the ends are returned as they
            // are.
            if (t <= 0.0f || t >= 1.0f) return t;
            return -std::exp2(10.0f * t - 10.0f) *
                   std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
        case Ease::OutElastic:
            if (t <= 0.0f || t >= 1.0f) return t;
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) +
                   1.0f;
        case Ease::InOutElastic: {
            if (t <= 0.0f || t >= 1.0f) return t;
            const float s = std::sin((20.0f * t - 11.125f) * (2.0f * kPi / 4.5f));
            return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * s
                            : 0.5f * std::exp2(-20.0f * t + 10.0f) * s + 1.0f;
        }
        case Ease::InBack:
            // Negative until t reaches overshoot / (overshoot + 1), about 0.63 with the default.
            return t * t * ((overshoot + 1.0f) * t - overshoot);
        case Ease::OutBack:
            return 1.0f - u * u * ((overshoot + 1.0f) * u - overshoot);
        case Ease::InOutBack: {
            const float s = overshoot * 1.525f;
            if (t < 0.5f) {
                // Each half runs the Back curve on doubled progress and halves the result, so both
                // give 0.5 in the middle.
                const float a = 2.0f * t;
                return 0.5f * a * a * ((s + 1.0f) * a - s);
            }
            const float a = 2.0f * u;
            return 1.0f - 0.5f * a * a * ((s + 1.0f) * a - s);
        }
        case Ease::InBounce:
            return 1.0f - outBounce(u);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            // Each half is a full bounce at half size. At t = 0.25 it is 0.5 * (1 -
            // outBounce(0.5)), about 0.117.
            return t < 0.5f ? 0.5f * (1.0f - outBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + outBounce(2.0f * t - 1.0f));
    }
    // Reached by a number outside the enumeration, which gets the default OutQuad curve.
    return 1.0f - u * u;
}
}  // namespace ease_detail

/// Eased progress for linear progress t (clamped to 0..1). Every ease maps 0 to 0 and 1 to 1;
/// Back and Elastic leave 0..1 in between. `overshoot` shapes the Back eases.
inline float evaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot) {
    // The clamp is required: beyond 1, for example, InCirc would take the square root of a
    // negative number.
    return ease_detail::curve(ease, clamp01(t), overshoot);
}

}  // namespace engine
