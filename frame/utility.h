// Small pure helpers: number abbreviation, remapping, colours, angle folding, curves sampled
// into point lists, and frame-rate-independent turning steps (one frame's step per call).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class SceneObject;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace frame {

struct Utility {
    enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

    /// Thresholds and suffixes of AbbreviateNumber, sorted by threshold.
    static const std::map<double, std::string> abbrevations;

    // --- numbers and colours -----------------------------------------------------------------
    /// "1.5K", "12.345678M", "999.9"; the quotient has at most 15 significant digits.
    static std::string AbbreviateNumber(float number);
    /// Maps OldValue from OldRange (x = low, y = high) onto NewRange; extrapolates outside.
    static float Remap(float OldValue, engine::Vec2 OldRange, engine::Vec2 NewRange);
    /// The component-wise average, alpha included.
    static engine::Color CombineColors(const std::vector<engine::Color>& aColors);
    /// (r, g, b) times 2^HDRIntensity, alpha 1.
    static engine::Color ConvertHDRColor(float HDRIntensity, engine::Color color);
    /// Folds 0..360 degrees into -180..180 (180 stays 180).
    static float ConvertAngle(float angle);

    // --- curves (smoothPoints + 1 points; none for a negative count) -------------------------
    /// Quadratic arc raised bazierCurveHeight above the end; its control point has x = 0.
    static std::vector<engine::Vec3> CalculateBeziarCurve(engine::Vec3 StartPosition,
                                                          const engine::SceneObject* EndPosition,
                                                          int32_t smoothPoints = 30,
                                                          float bazierCurveHeight = 30.0f);
    /// Cubic variant; both control points have x = 0.
    static std::vector<engine::Vec3> CalculateCubicBeziarCurve(
        engine::Vec3 StartPosition, const engine::SceneObject* EndPosition,
        int32_t smoothPoints = 30, float bazierCurveHeight = 30.0f);
    static std::vector<engine::Vec3> CalculateLinearCurve(engine::Vec3 StartPosition,
                                                          const engine::SceneObject* EndPosition,
                                                          int32_t smoothPoints = 30);
    static std::vector<engine::Vec3> CalculateLinearCurve(engine::Vec3 StartPosition,
                                                          engine::Vec3 EndPosition,
                                                          int32_t smoothPoints = 30);

    // --- turning (k = frame time x speed) ---------------------------------------------------
    /// Turns toward a world point, with the `axis` component of the direction dropped. A zero
    /// direction leaves the orientation as it is.
    static void LookAt(engine::SceneObject* trans, engine::Vec3 target, float speed, Axis axis);
    /// Turns toward a rotation.
    static void LookAt(engine::SceneObject* trans, engine::Quat target, float speed);
    /// Turns toward another object, then by `offset` (Euler degrees); a zero direction (after
    /// dropping the `axis` component) does nothing.
    static void LookAt(engine::SceneObject* trans, const engine::SceneObject* target,
                       engine::Vec3 offset, float speed, Axis axis);
    /// Turns toward another object's orientation followed by `offset`.
    static void FollowRotation(engine::SceneObject* trans, const engine::SceneObject* target,
                               engine::Vec3 offset, float speed);
    /// Spins the local angle of `axis` by frame time x speed (kept in -360..360).
    static void ObjectRotator(engine::SceneObject* trans, float speed, Axis axis);
    /// Spins about `axis`; the other two angles are taken from `offset` (see the notes in the
    /// source about the turning axis).
    static void ObjectRotator(engine::SceneObject* trans, float speed, Axis axis,
                              engine::Vec3 offset);
    /// Keeps an edge marker at the end of a filling bar.
    static void FollowAnchoredPosition(engine::ui::RectTransform* edgeRect, float fillAmount,
                                       const engine::ui::RectTransform* fillAmountImage,
                                       float endMargin, Axis axis);

  private:
    static engine::Vec3 CalculateLinearCurve(float t, engine::Vec3 start, engine::Vec3 end);
    static engine::Vec3 CalculateBazierCurve(float t, engine::Vec3 start, engine::Vec3 mid,
                                             engine::Vec3 end);
    static engine::Vec3 CalculateCubicCurve(float t, engine::Vec3 start, engine::Vec3 mid1,
                                            engine::Vec3 mid2, engine::Vec3 end);
};

}  // namespace frame
