// On-screen joystick: a touch area that steers with the finger.
#pragma once

#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_component.h"

namespace engine::ui {

class UiSystem;

enum class AxisOptions : uint8_t { Both, Horizontal, Vertical };
enum class JoystickMode : uint8_t { Floating, Fixed };

/// The element's rectangle is the touch area. A press that lands on it (and not on another
/// interface element above it) grabs the joystick:
/// - Floating: the base (a direct child) appears centred where the press landed and stays
///   there; it hides again on release (it is left out of layout, drawing and hits while hidden;
///   its object stays active).
/// - Fixed: the base always shows where it was laid out; the press steers from its centre.
/// The handle (a child of the base, centred in it) follows the finger: its offset is the
/// reported input times radius times handleRange. Input is the finger offset divided by the
/// radius (`radius`, or half the base's width when 0), limited to length 1; below `deadZone`
/// it reads 0. axisOptions drops an axis; snapX / snapY snap an axis to -1, 0 or 1 (eight
/// directions when both axes are used). Vertical is positive when the finger moves up.
///
/// When the platform input reports a joystick override (headless scripts), the joystick
/// reports those axes instead.
class Joystick : public UiComponent {
  public:
    Joystick() : UiComponent(UiKind::Joystick) {}

    Ref<RectTransform> base;
    Ref<RectTransform> handle;
    float handleRange = 1.0f;
    float deadZone = 0.1f;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    JoystickMode mode = JoystickMode::Floating;
    float radius = 0.0f;

    float Horizontal() const;
    float Vertical() const;
    /// (Horizontal, Vertical), shortened to length 1 when longer.
    Vec2 Direction() const;
    /// A finger is on the joystick.
    bool pressed() const;
    /// Where the base centre is, in the joystick's frame (valid while pressed).
    Vec2 baseCenter() const { return basePos_; }
    /// The input before snapping.
    Vec2 rawInput() const { return input_; }
    float effectiveRadius() const;
    /// Whether the base is shown (always in Fixed mode; while pressed when Floating).
    bool baseVisible() const { return mode == JoystickMode::Fixed || pressed_; }

    void onDisable() override;

  private:
    friend class UiSystem;
    bool readOverride(Vec2& axes) const;
    void refresh() const;
    void pointerDown(Vec2 local);
    void pointerDrag(Vec2 local);
    void pointerUp();
    void placeHandle();
    float snap(float value, bool horizontal) const;

    bool pressed_ = false;
    Vec2 input_{0, 0};
    Vec2 basePos_{0, 0};
    render::UiRect area_;      // own rectangle, from the last layout
    render::Affine2 toLocal_;  // canvas pixels to the joystick's frame
};

}  // namespace engine::ui
