/*
 * Computes the canvas scale, turns corner edits into size and position changes, and maps
 * rectangles through affine transforms. An enabled Canvas is listed with the UiSystem, whose
 * layout pass uses the scale and writes the rectangle and transform that canvasRect() reads. That
 * result is therefore only as fresh as the last layout.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

using render::Affine2;
using render::UiRect;

float Canvas::computeScale(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // Blending logarithms weighs doubling and halving evenly: ratios 2 and 0.5 at match 0.5 give
    // 1, not 1.25.
    return std::exp2(lerp(logW, logH, clamp01(match)));
}

void Canvas::onEnable() {
    if (auto* s = world().system<UiSystem>()) s->addCanvas(this);
}

void Canvas::onDisable() {
    if (auto* s = world().system<UiSystem>()) s->removeCanvas(this);
}

void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 change = v - offsetMin();
    sizeDelta -= change;
    // Shifting by the share beyond the pivot keeps offsetMax() fixed: with pivot 0.25, a change of
    // 8 takes 8 off the size and adds 6 to the position.
    anchoredPosition += mul(change, Vec2{1, 1} - pivot);
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 change = v - offsetMax();
    sizeDelta += change;
    anchoredPosition += mul(change, pivot);
}

void RectTransform::stretch(Vec2 marginMin, Vec2 marginMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    setOffsetMin(marginMin);
    setOffsetMax(-marginMax);
}

UiRect RectTransform::canvasRect() const {
    return transformedBounds(transform_, rect_);
}

UiRect transformedBounds(const Affine2& t, const UiRect& r) {
    if (t.b == 0 && t.c == 0) {
        const float x0 = t.a * r.x + t.tx, x1 = t.a * r.right() + t.tx;
        const float y0 = t.d * r.y + t.ty, y1 = t.d * r.bottom() + t.ty;
        return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    }
    const Vec2 p[4] = {t.apply({r.x, r.y}), t.apply({r.right(), r.y}), t.apply({r.x, r.bottom()}),
                       t.apply({r.right(), r.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool invert(const Affine2& t, Affine2& out) {
    const float det = t.a * t.d - t.b * t.c;
    // On failure out is left untouched, so the caller must supply its own fallback.
    if (std::abs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = t.d * inv;
    out.b = -t.b * inv;
    out.c = -t.c * inv;
    out.d = t.a * inv;
    out.tx = -(out.a * t.tx + out.c * t.ty);
    out.ty = -(out.b * t.tx + out.d * t.ty);
    return true;
}

}  // namespace engine::ui
