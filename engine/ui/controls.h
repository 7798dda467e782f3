// Interactive and composite interface elements: Button, Toggle, Window, ScrollView with
// VerticalLayout, LoadingBar and ProgressRing.
#pragma once

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_component.h"

namespace engine::ui {

class UiSystem;

/// Something the pointer can press: tints its target graphic (the Image on its own object
/// unless set) by state and pops its scale when pressed. A click is a press and a release over
/// the same element while it is interactable. The element catches the pointer even without an
/// image, and also when it is not interactable.
class Selectable : public UiComponent {
  public:
    bool interactable = true;
    Ref<Image> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color hoverColor{0.95f, 0.95f, 0.95f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Scale while held down; the release springs back with a small overshoot.
    float pressScale = 0.92f;

    /// Held down by the pointer, with the pointer over it.
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    float visualScale() const { return scale_; }

    /// A completed click (the UiSystem calls this; code may too).
    virtual void click() {}

    void onDisable() override;

  protected:
    Selectable() : UiComponent(UiKind::Selectable) {}

  private:
    friend class UiSystem;
    bool pressed_ = false;
    bool hovered_ = false;
    float scale_ = 1.0f;
    float scaleVelocity_ = 0.0f;
};

class Button : public Selectable {
  public:
    Event onClick;
    void click() override { onClick.invoke(); }
};

/// An on/off switch; `graphic` (e.g. a check mark) is active only while on.
class Toggle : public Selectable {
  public:
    Event onValueChanged;
    Signal<bool> valueChanged;
    Ref<SceneObject> graphic;

    bool isOn() const { return isOn_; }
    /// Changes the value; notifies onValueChanged and valueChanged when it changed.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void click() override { setIsOn(!isOn_); }
    void awake() override { applyGraphic(); }

  private:
    friend void registerUiTypes();
    void applyGraphic();
    bool isOn_ = false;
};

/// A pop-up that opens with a scale pop and fade-in and closes with a shrink and fade-out; the
/// object is deactivated once closed. The transition runs on unscaled time (so it plays while
/// the game is paused), driven by the UiSystem. Activating the object by other means opens it;
/// `isOpen` false in content makes it start closed.
///
/// A window belongs to its canvas's window layer: it is drawn and hit-tested after every other
/// element of the canvas, whatever its place in the hierarchy (see Overlay). While a modal
/// window is shown, a press anywhere that no element of the window (or of a layer above it)
/// takes goes nowhere: nothing under it is pressed, steered or tapped.
class Window : public UiComponent {
  public:
    Window() : UiComponent(UiKind::Window) {}

    /// Blocks presses to everything under it while open or opening. Once Close() is called the
    /// window takes no more presses (nor do its elements) while it fades out.
    bool modal = true;
    /// Order within the canvas's window layer: higher is drawn later (on top); equal orders
    /// keep hierarchy order.
    int sortingOrder = 0;
    float openDuration = 0.25f;
    float closeDuration = 0.18f;
    /// Scale at the closed end of the transition.
    float closedScale = 0.85f;
    /// Clicking this button closes the window.
    Ref<Button> closeButton;
    Event onOpened;  ///< When the open transition has finished.
    Event onClosed;  ///< When the close transition has finished (the object is then inactive).

    void Open();
    void Close();
    /// Open or opening (false as soon as Close() is called).
    bool isOpen() const { return open_; }
    bool transitioning() const { return phase_ != Phase::Idle; }
    float visualScale() const;
    float visualAlpha() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class UiSystem;
    friend void registerUiTypes();
    enum class Phase : uint8_t { Idle, Opening, Closing };
    /// Advances the transition; returns false once it is over.
    bool advance(float dt, int64_t frame);
    void begin(Phase phase);
    void finishClose();
    bool open_ = true;
    Phase phase_ = Phase::Idle;
    float t_ = 0.0f;
    int64_t startFrame_ = -1;
    bool closing_ = false;  // inside finishClose
    uint32_t closeListener_ = 0;
    Ref<Button> listenedButton_;
};

/// Marks an element that is not a Window as part of its canvas's window layer (a hint panel, a
/// popup shown by activating it): it and its children are drawn and hit-tested after every
/// element of the canvas that is not in the layer, ordered with the windows by `sortingOrder`
/// (then hierarchy order). An overlay inside another is placed right after its parent's
/// elements. `modal` blocks presses to everything under it, as a modal Window does. A `dim`
/// with some alpha is drawn over the whole canvas right under the overlay (a popup that is
/// smaller than the screen shades the island behind it, as a window's backdrop does).
class Overlay : public UiComponent {
  public:
    Overlay() : UiComponent(UiKind::Overlay) {}

    bool modal = false;
    int sortingOrder = 0;
    Color dim{0, 0, 0, 0};
};

/// A vertically scrolling container. Its own rectangle is the viewport: children are clipped
/// to it and a drag anywhere inside scrolls `content` (default: the first child), with inertia
/// after release. scrollPosition is in canvas pixels, 0 = top, and is clamped each layout to
/// 0..max(0, content height - viewport height). A press that starts on a button inside and
/// moves beyond dragThreshold scrolls instead of clicking.
class ScrollView : public UiComponent {
  public:
    ScrollView() : UiComponent(UiKind::ScrollView) {}

    Ref<RectTransform> content;
    bool inertia = true;
    /// Fraction of the velocity kept after one second of free scrolling.
    float decelerationRate = 0.135f;
    float dragThreshold = 10.0f;

    float scrollPosition() const { return scroll_; }
    /// Clamped to the scroll range at the next layout.
    void setScrollPosition(float pixels) {
        scroll_ = pixels;
        velocity_ = 0;
    }
    /// Largest scroll position (from the last layout).
    float maxScroll() const { return maxScroll_; }
    float contentHeight() const { return contentHeight_; }
    float viewportHeight() const { return viewportHeight_; }
    /// 0 at the top, 1 at the bottom.
    float normalizedPosition() const { return maxScroll_ > 0 ? scroll_ / maxScroll_ : 0.0f; }
    void setNormalizedPosition(float t) { setScrollPosition(clamp01(t) * maxScroll_); }
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

  private:
    friend class UiSystem;
    float scroll_ = 0.0f;
    float velocity_ = 0.0f;
    float maxScroll_ = 0.0f;
    float contentHeight_ = 0.0f;
    float viewportHeight_ = 0.0f;
    bool dragging_ = false;
    float dragStartScroll_ = 0.0f;
    float dragStartY_ = 0.0f;
};

/// Stacks the active children that have a RectTransform from the top down: padding (left, top,
/// right, bottom), `spacing` between children, each child at its own height (sizeDelta.y) or
/// at `childHeight` when that is above 0. With expandChildWidth children span the width inside
/// the padding; with fitContentHeight the element's own height becomes the content height.
class VerticalLayout : public UiComponent {
  public:
    VerticalLayout() : UiComponent(UiKind::VerticalLayout) {}

    float spacing = 0.0f;
    Vec4 padding{0, 0, 0, 0};
    float childHeight = 0.0f;
    bool fitContentHeight = true;
    bool expandChildWidth = true;

    /// Padding plus children plus spacing, as of the last layout.
    float contentHeight() const { return contentHeight_; }
    /// Measures the children of `object` (no layout needed).
    float measure(const SceneObject& object) const;

  private:
    friend class UiSystem;
    float contentHeight_ = 0.0f;
};

/// A bar filled to `progress` (0..1): drives a Filled image (default: the Image on its own
/// object), horizontal from the left unless the image says otherwise.
class LoadingBar : public UiComponent {
  public:
    LoadingBar() : UiComponent(UiKind::Other) {}

    Ref<Image> fill;
    float progress() const { return progress_; }
    void setProgress(float p);
    void awake() override;

  private:
    friend void registerUiTypes();
    float progress_ = 0.0f;
};

/// A radial (360 degrees, clockwise from the top) filled image showing a fraction.
class ProgressRing : public UiComponent {
  public:
    ProgressRing() : UiComponent(UiKind::Other) {}

    Ref<Image> image;
    float fill() const { return fill_; }
    /// Clamped to 0..1.
    void setFill(float fraction);
    void awake() override;

  private:
    friend void registerUiTypes();
    float fill_ = 0.0f;
};

}  // namespace engine::ui
