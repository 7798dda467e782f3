/*
 * Turns finger positions into a steering vector and moves the base and handle to match.
 * pointerDown() fixes the centre, pointerDrag() measures from it into `input_`, and pointerUp()
 * clears it. Horizontal() and Vertical() prefer the platform override, then call refresh() before
 * reading that state, and snap only the value they return, so the handle still moves smoothly.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

float sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

Vec2 clampLength(Vec2 v, float maxLength) {
    const float len = v.length();
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

}  // namespace

void Joystick::onDisable() {
    // Without this the joystick would stay pressed with its last input.
    if (pressed_) pointerUp();
}

bool Joystick::readOverride(Vec2& axes) const {
    const Services& services = world().services();
    return services.input && services.input->joystickOverride(axes);
}

void Joystick::refresh() const {
    if (UiSystem* s = world().system<UiSystem>()) s->ensureRouted();
}

float Joystick::effectiveRadius() const {
    if (radius > 0) return radius;
    if (const RectTransform* b = base.get()) {
        // With equal anchors the width is sizeDelta.x, so no layout is needed; a stretched base
        // needs its rect.
        const float w = b->anchorMin.x == b->anchorMax.x ? b->sizeDelta.x : b->rect().w;
        if (w > 0) return w * 0.5f;
    }
    return 100.0f;
}

void Joystick::pointerDown(Vec2 local) {
    pressed_ = true;
    if (mode == JoystickMode::Floating) {
        basePos_ = local;
        if (RectTransform* b = base.get()) {
            // With the anchors at one corner and a centred pivot, anchoredPosition is the press
            // relative to the area: a press at (170, 420) in an area at (50, 300) gives (120,
            // 120).
            b->anchorMin = b->anchorMax = {0, 0};
            b->pivot = {0.5f, 0.5f};
            b->anchoredPosition = {local.x - area_.x, local.y - area_.y};
        }
    } else {
        const RectTransform* b = base.get();
        const render::UiRect r = b && b->layoutFrame() >= 0 ? b->rect() : area_;
        basePos_ = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    pointerDrag(local);
}

void Joystick::pointerDrag(Vec2 local) {
    if (!pressed_) return;
    const float r = effectiveRadius();
    const Vec2 delta = local - basePos_;
    Vec2 in{delta.x / r, -delta.y / r};  // up on screen is +vertical
    if (axisOptions == AxisOptions::Horizontal) in.y = 0;
    if (axisOptions == AxisOptions::Vertical) in.x = 0;
    const float magnitude = in.length();
    // Tested after an axis is dropped, so sideways movement cannot lift a vertical stick out of
    // the dead zone. At radius 100, a finger 120 right and 160 up gives (1.2, 1.6), shortened to
    // (0.6, 0.8).
    if (magnitude > deadZone) {
        if (magnitude > 1.0f) in = in / magnitude;
    } else {
        in = {0, 0};
    }
    input_ = in;
    placeHandle();
}

void Joystick::pointerUp() {
    pressed_ = false;
    input_ = {0, 0};
    placeHandle();
}

void Joystick::placeHandle() {
    if (RectTransform* h = handle.get()) {
        const float reach = effectiveRadius() * handleRange;
        h->anchoredPosition = {input_.x * reach, -input_.y * reach};
    }
}

float Joystick::snap(float value, bool horizontal) const {
    if (value == 0) return 0;
    if (axisOptions != AxisOptions::Both) return sign(value);
    // Eight directions: the angle from straight up decides which axes count.
    const float angle = std::acos(std::clamp(input_.y / input_.length(), -1.0f, 1.0f)) * kRadToDeg;
    // Input (0.3, 0.9) lies about 18 degrees from up, so horizontal reads 0 and vertical 1; at 45
    // degrees both count.
    if (horizontal) return (angle < 22.5f || angle > 157.5f) ? 0.0f : sign(value);
    return (angle > 67.5f && angle < 112.5f) ? 0.0f : sign(value);
}

bool Joystick::pressed() const {
    refresh();
    return pressed_;
}

float Joystick::Horizontal() const {
    Vec2 o;
    // An override skips the press check, axisOptions and snapping.
    if (readOverride(o)) return clampLength(o, 1.0f).x;
    refresh();
    if (!pressed_) return 0.0f;
    return snapX ? snap(input_.x, true) : input_.x;
}

float Joystick::Vertical() const {
    Vec2 o;
    if (readOverride(o)) return clampLength(o, 1.0f).y;
    refresh();
    if (!pressed_) return 0.0f;
    return snapY ? snap(input_.y, false) : input_.y;
}

Vec2 Joystick::Direction() const {
    return clampLength({Horizontal(), Vertical()}, 1.0f);
}

}  // namespace engine::ui
