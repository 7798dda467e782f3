/*
 * Formats numbers as short text, rescales and blends values, samples curves into point lists, and
 * turns or places scene objects. The turning functions keep no state of their own: each call reads
 * the object's present rotation, advances it by the frame's delta times the speed and writes it
 * back, so a motion needs a call every frame. The list-building curve functions take t from curveT
 * and pass it to the single-point functions. An Axis argument is the component to ignore in
 * LookAt, but the one to act on in ObjectRotator and FollowAnchoredPosition.
 */
#include "frame/utility.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/to_chars.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace frame {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

// The map sorts its keys in ascending order, and AbbreviateNumber relies on that by walking it
// backwards to meet the largest unit first.
const std::map<double, std::string> Utility::abbrevations = {
    {1e3, "K"}, {1e6, "M"}, {1e9, "B"}, {1e12, "T"}, {1e15, "QD"}, {1e18, "QT"},
};

namespace {

// The general number format: at most `digits` significant digits, no trailing zeros, no digit
// grouping, '.' as the decimal separator whatever the process locale, and the exponent form
// ("1E+21", "1E-05") only for very large or small values.
std::string general(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // The result is not null-terminated, so the string is built from the range up to r.ptr. With
    // the 15 or fewer digits asked for here, 64 bytes are enough for sign, point, leading zeros
    // and exponent.
    const auto r =
        engine::toChars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
    std::string text(buffer, r.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

float frameTime(const SceneObject* o) {
    return o->world().time().currentDelta();
}

// An axis value without a case leaves the vector whole, which is how a caller asks for a full turn
// towards the target.
void dropAxis(Vec3& d, Utility::Axis axis) {
    switch (axis) {
        case Utility::Axis::X:
            d.x = 0;
            break;
        case Utility::Axis::Y:
            d.y = 0;
            break;
        case Utility::Axis::Z:
            d.z = 0;
            break;
        default:
            break;
    }
}

bool isZero(Vec3 v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// t for point i of n + 1 points. A count of 0 (t = 0 / 0) gives the start point.
float curveT(int32_t i, int32_t n) {
    return n == 0 ? 0.0f : float(i) / float(n);
}

}  // namespace

// The magnitude picks the unit, so negative numbers shorten too: 1500 gives "1.5K" and -2500000
// gives "-2.5M". Below 1000 no unit fits and the number is written with up to 7 digits, about the
// precision of a float.
std::string Utility::AbbreviateNumber(float number) {
    const double wide = number;
    for (auto it = abbrevations.rbegin(); it != abbrevations.rend(); ++it)
        if (std::fabs(wide) >= it->first) return general(wide / it->first, 15) + it->second;
    return general(wide, 7);
}

// Linear and not clamped: with ranges 0 to 10 and 100 to 200, 5 gives 150 and 15 gives 250. The
// ends of OldRange must differ, since their difference is the divisor.
float Utility::Remap(float OldValue, engine::Vec2 OldRange, engine::Vec2 NewRange) {
    return NewRange.x +
           (OldValue - OldRange.x) * (NewRange.y - NewRange.x) / (OldRange.y - OldRange.x);
}

// Averages all four channels, alpha included. The list must not be empty, because its size is the
// divisor.
engine::Color Utility::CombineColors(const std::vector<engine::Color>& aColors) {
    engine::Color sum{0, 0, 0, 0};
    for (const auto& c : aColors) sum = sum + c;
    return sum / float(aColors.size());
}

// Intensity counts in powers of two: 2 multiplies the colour by 4 and -1 halves it. The input
// alpha is dropped and the result is opaque.
engine::Color Utility::ConvertHDRColor(float HDRIntensity, engine::Color color) {
    const float f = std::pow(2.0f, HDRIntensity);
    return {color.r * f, color.g * f, color.b * f, 1.0f};
}

// Turns a 0 to 360 angle into a signed one: 270 becomes -90, while 180 stays. At most one full
// turn is taken off.
float Utility::ConvertAngle(float angle) {
    return angle > 180.0f ? angle - 360.0f : angle;
}

Vec3 Utility::CalculateLinearCurve(float t, Vec3 start, Vec3 end) {
    return start + (end - start) * t;
}

// The weights sum to 1, and at t = 0.5 they are 0.25, 0.5 and 0.25. The curve meets start and end
// but is only pulled towards mid.
Vec3 Utility::CalculateBazierCurve(float t, Vec3 start, Vec3 mid, Vec3 end) {
    const float u = 1.0f - t;
    return start * (u * u) + mid * (2.0f * u * t) + end * (t * t);
}

Vec3 Utility::CalculateCubicCurve(float t, Vec3 start, Vec3 mid1, Vec3 mid2, Vec3 end) {
    const float u = 1.0f - t;
    return start * (u * u * u) + mid1 * (3.0f * u * u * t) + mid2 * (3.0f * u * t * t) +
           end * (t * t * t);
}

// Returns smoothPoints + 1 points, both ends included: a count of 4 samples t at 0, 0.25, 0.5,
// 0.75 and 1. A count of 0 gives just the start, a negative one an empty list.
std::vector<Vec3> Utility::CalculateBeziarCurve(Vec3 StartPosition, const SceneObject* EndPosition,
                                                int32_t smoothPoints, float bazierCurveHeight) {
    std::vector<Vec3> points;
    if (!EndPosition) {
        engine::log::warning("Utility.CalculateBeziarCurve: no end object; no points");
        return points;
    }
    for (int32_t i = 0; i <= smoothPoints; ++i) {
        const Vec3 end = EndPosition->position();
        // The control point sits at world x = 0, and its height is measured from the end object.
        // From (2, 0, 0) to (4, 0, 10) with height 8 it is (0, 8, 5), and the curve's middle point
        // is (1.5, 4, 5), half the given height.
        const Vec3 mid{0.0f, end.y + bazierCurveHeight, (StartPosition.z + end.z) * 0.5f};
        points.push_back(CalculateBazierCurve(curveT(i, smoothPoints), StartPosition, mid, end));
    }
    return points;
}

std::vector<Vec3> Utility::CalculateCubicBeziarCurve(Vec3 StartPosition,
                                                     const SceneObject* EndPosition,
                                                     int32_t smoothPoints,
                                                     float bazierCurveHeight) {
    std::vector<Vec3> points;
    if (!EndPosition) {
        engine::log::warning("Utility.CalculateCubicBeziarCurve: no end object; no points");
        return points;
    }
    for (int32_t i = 0; i <= smoothPoints; ++i) {
        const Vec3 end = EndPosition->position();
        // One control point stands at the start's z and the other at the end's, which makes a
        // flatter, wider arch. Between ends at y = 0 with height 8 the middle point reaches y = 6,
        // against 4 for the single control point.
        const Vec3 mid1{0.0f, end.y + bazierCurveHeight, StartPosition.z};
        const Vec3 mid2{0.0f, end.y + bazierCurveHeight, end.z};
        points.push_back(
            CalculateCubicCurve(curveT(i, smoothPoints), StartPosition, mid1, mid2, end));
    }
    return points;
}

std::vector<Vec3> Utility::CalculateLinearCurve(Vec3 StartPosition, const SceneObject* EndPosition,
                                                int32_t smoothPoints) {
    std::vector<Vec3> points;
    if (!EndPosition) {
        engine::log::warning("Utility.CalculateLinearCurve: no end object; no points");
        return points;
    }
    for (int32_t i = 0; i <= smoothPoints; ++i)
        points.push_back(
            CalculateLinearCurve(curveT(i, smoothPoints), StartPosition, EndPosition->position()));
    return points;
}

// Takes the end as a plain position, so there is no object to check; the count behaves as in the
// other samplers.
std::vector<Vec3> Utility::CalculateLinearCurve(Vec3 StartPosition, Vec3 EndPosition,
                                                int32_t smoothPoints) {
    std::vector<Vec3> points;
    for (int32_t i = 0; i <= smoothPoints; ++i)
        points.push_back(CalculateLinearCurve(curveT(i, smoothPoints), StartPosition, EndPosition));
    return points;
}

// The slerp fraction is frame time times speed, so the turn eases in: at 0.02 s and speed 5, each
// call covers a tenth of the angle still left.
void Utility::LookAt(SceneObject* trans, Vec3 target, float speed, Axis axis) {
    if (!trans) return;
    Vec3 d = target - trans->position();
    dropAxis(d, axis);
    if (isZero(d)) return;  // no direction to face: keep the orientation
    trans->setRotation(
        engine::slerp(trans->rotation(), Quat::lookRotation(d), frameTime(trans) * speed));
}

void Utility::LookAt(SceneObject* trans, Quat target, float speed) {
    if (!trans) return;
    trans->setRotation(engine::slerp(trans->rotation(), target, frameTime(trans) * speed));
}

void Utility::LookAt(SceneObject* trans, const SceneObject* target, Vec3 offset, float speed,
                     Axis axis) {
    if (!trans || !target) return;
    Vec3 d = target->position() - trans->position();
    dropAxis(d, axis);
    // Tested after the axis is dropped, because a target straight above gives a zero direction
    // once Y is removed.
    if (isZero(d)) return;
    // The order of the factors matters: quaternion products do not commute, and swapping them
    // would apply the offset differently.
    const Quat goal = Quat::lookRotation(d) * Quat::euler(offset);
    trans->setRotation(engine::slerp(trans->rotation(), goal, frameTime(trans) * speed));
}

// Copies the target's orientation plus an offset; the positions of the two objects play no part.
void Utility::FollowRotation(SceneObject* trans, const SceneObject* target, Vec3 offset,
                             float speed) {
    if (!trans || !target) return;
    const Quat goal = target->rotation() * Quat::euler(offset);
    trans->setRotation(engine::slerp(trans->rotation(), goal, frameTime(trans) * speed));
}

void Utility::ObjectRotator(SceneObject* trans, float speed, Axis axis) {
    if (!trans) return;
    Vec3 e = trans->localEulerAngles();
    const float s = frameTime(trans) * speed;
    switch (axis) {
        case Axis::X:
            // Wrapping keeps the angle from growing without end: 350 plus a step of 20 becomes 10.
            // A negative speed works too, as fmod keeps the sign.
            e.x = std::fmod(e.x + s, 360.0f);
            break;
        case Axis::Y:
            e.y = std::fmod(e.y + s, 360.0f);
            break;
        case Axis::Z:
            e.z = std::fmod(e.z + s, 360.0f);
            break;
        default:
            // Returns rather than breaks, so an axis without a case leaves the rotation unwritten.
            return;
    }
    trans->setLocalRotation(Quat::euler(e));
}

void Utility::ObjectRotator(SceneObject* trans, float speed, Axis axis, Vec3 offset) {
    if (!trans) return;
    const Vec3 e = trans->localEulerAngles();
    const float s = frameTime(trans) * speed;
    // The two still angles come from the offset; on the turning axis the offset is added on
    // every call (and not at all on Z), as the rotating cameras expect.
    switch (axis) {
        case Axis::X:
            trans->setLocalRotation(
                Quat::euler(offset.x + std::fmod(e.x + s, 360.0f), offset.y, offset.z));
            break;
        case Axis::Y:
            trans->setLocalRotation(
                Quat::euler(offset.x, offset.y + std::fmod(e.y + s, 360.0f), offset.z));
            break;
        case Axis::Z:
            trans->setLocalRotation(Quat::euler(offset.x, offset.y, std::fmod(e.z + s, 360.0f)));
            break;
        default:
            break;
    }
}

// Places the edge marker at the end of the filled part: a width of 200, a fill of 0.25 and a
// margin of 5 give x = 45. The caller passes the fill amount, the image supplies only its size,
// and the other coordinate is kept.
void Utility::FollowAnchoredPosition(engine::ui::RectTransform* edgeRect, float fillAmount,
                                     const engine::ui::RectTransform* fillAmountImage,
                                     float endMargin, Axis axis) {
    if (!edgeRect || !fillAmountImage) return;
    const auto& rect = fillAmountImage->rect();
    switch (axis) {
        case Axis::X:
            edgeRect->anchoredPosition = {rect.w * fillAmount - endMargin,
                                          edgeRect->anchoredPosition.y};
            break;
        case Axis::Y:
            edgeRect->anchoredPosition = {edgeRect->anchoredPosition.x,
                                          rect.h * fillAmount - endMargin};
            break;
        default:
            break;
    }
}

}  // namespace frame
