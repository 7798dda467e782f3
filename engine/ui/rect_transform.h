// Canvas (root of an interface tree) and RectTransform (an element's rectangle relative to its
// parent's rectangle).
#pragma once

#include <cstdint>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/ui/ui_component.h"

namespace engine::ui {

class UiSystem;

/// Root of an interface tree. The canvas covers the screen; its size in canvas pixels is the
/// screen size divided by a scale factor that makes the reference resolution match the screen's
/// width (matchWidthOrHeight 0), height (1) or a blend in between (log-space, as usual).
/// Canvases draw in ascending sortingOrder (equal orders in the order they were enabled).
/// A Canvas below another canvas is an ordinary element of the outer tree.
class Canvas : public UiComponent {
  public:
    Canvas() : UiComponent(UiKind::Canvas) {}

    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;

    /// Screen pixels per canvas pixel (from the last layout).
    float scaleFactor() const { return scale_; }
    /// Size in canvas pixels (from the last layout).
    Vec2 size() const { return size_; }
    /// Scale factor for a screen of `screen` pixels.
    static float computeScale(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

    void onEnable() override;
    void onDisable() override;

  private:
    friend class UiSystem;
    float scale_ = 1.0f;
    Vec2 size_{720, 1280};
    // The layout's per-frame answers, kept while what they depend on stays: whether the
    // canvas is nested in another (the placement version of its object, which re-parenting
    // bumps, and the interface's canvas count of changes), and its scale (the screen size).
    bool nested_ = false;
    uint32_t nestedVersion_ = 0;
    int64_t nestedEpoch_ = -1;
    Vec2 scaledFor_{-1, -1};
    Vec2 scaledReference_{-1, -1};
    float scaledMatch_ = -1.0f;
};

/// Placement of an element inside its parent's rectangle.
///
/// The anchors mark a sub-rectangle of the parent (as fractions, (0,0) top-left, (1,1)
/// bottom-right). The element's size is the anchors' span plus sizeDelta; its pivot (a fraction
/// of its own rectangle) sits at anchoredPosition from the anchor reference point (the anchor
/// rectangle's point at the pivot fraction). The scene object's local rotation about Z (degrees,
/// clockwise on screen) and local scale x/y apply about the pivot. Elements without a
/// RectTransform fill their parent.
class RectTransform : public UiComponent {
  public:
    RectTransform() : UiComponent(UiKind::RectTransform) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    /// Set by code that knows the element cannot be seen (a panel over a point off the screen):
    /// the element and its children are then left out of layout, hit tests and drawing.
    bool culled = false;

    /// Offset of the rectangle's top-left corner from the anchor rectangle's top-left corner.
    Vec2 offsetMin() const { return anchoredPosition - mul(sizeDelta, pivot); }
    /// Offset of the rectangle's bottom-right corner from the anchor rectangle's bottom-right.
    Vec2 offsetMax() const { return anchoredPosition + mul(sizeDelta, Vec2{1, 1} - pivot); }
    /// Moves the top-left corner only (the bottom-right corner stays).
    void setOffsetMin(Vec2 v);
    /// Moves the bottom-right corner only (the top-left corner stays).
    void setOffsetMax(Vec2 v);
    /// Stretches over the whole parent with the given margins (left/top, right/bottom).
    void stretch(Vec2 marginMin = {0, 0}, Vec2 marginMax = {0, 0});
    /// Where the anchors, pivot, position and size put the element inside `parent` (the layout's
    /// rule, before a button grows with its texts); `pivotAt` receives the pivot's point.
    render::UiRect rectIn(const render::UiRect& parent, Vec2* pivotAt = nullptr) const {
        const float ax0 = parent.x + parent.w * anchorMin.x;
        const float ax1 = parent.x + parent.w * anchorMax.x;
        const float ay0 = parent.y + parent.h * anchorMin.y;
        const float ay1 = parent.y + parent.h * anchorMax.y;
        const Vec2 size{ax1 - ax0 + sizeDelta.x, ay1 - ay0 + sizeDelta.y};
        const Vec2 at{ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x,
                      ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y};
        if (pivotAt) *pivotAt = at;
        return {at.x - size.x * pivot.x, at.y - size.y * pivot.y, size.x, size.y};
    }

    /// The rectangle as of the last layout, in the parent's frame (before this element's own
    /// rotation and scale).
    const render::UiRect& rect() const { return rect_; }
    /// Maps rect() to canvas pixels (includes this element's rotation, scale and transitions).
    const render::Affine2& transform() const { return transform_; }
    /// Axis-aligned bounds of the element in canvas pixels.
    render::UiRect canvasRect() const;
    /// Frame number of the last layout that placed this element (-1 = never).
    int64_t layoutFrame() const { return layoutFrame_; }

  private:
    static Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend class UiSystem;
    render::UiRect rect_;
    render::Affine2 transform_;
    int64_t layoutFrame_ = -1;
};

/// Axis-aligned bounds of `r` mapped by `t`.
render::UiRect transformedBounds(const render::Affine2& t, const render::UiRect& r);
/// Inverse of an affine map; false when it cannot be inverted (zero scale).
bool invert(const render::Affine2& t, render::Affine2& out);

}  // namespace engine::ui
