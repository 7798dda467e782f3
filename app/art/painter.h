// Antialiased vector painting into RGBA images with signed distance shapes. Shapes are given in
// design units (a square design canvas of `design` units maps onto the whole image), so one
// drawing renders cleanly at any image size.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite_registry.h"

namespace app::art {

using engine::Color;
using engine::Vec2;

// Signed distances (negative inside) in design units.
namespace sdf {
inline float circle(Vec2 p, Vec2 c, float r) {
    return (p - c).length() - r;
}
inline float roundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    const float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
/// Capsule around the segment a-b.
inline float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(engine::dot(pa, ba) / engine::dot(ba, ba), 0.0f, 1.0f);
    return (pa - ba * h).length() - r;
}
/// Approximate ellipse distance (good near the edge, which is all antialiasing needs).
inline float ellipse(Vec2 p, Vec2 c, Vec2 radii) {
    const Vec2 q{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
    const float k = q.length();
    return (k - 1.0f) * std::min(radii.x, radii.y);
}
float polygon(Vec2 p, const std::vector<Vec2>& pts);
/// Rotates p about c by `degrees` (used to draw rotated shapes).
inline Vec2 rotate(Vec2 p, Vec2 c, float degrees) {
    const float r = -degrees * engine::kDegToRad, cs = std::cos(r), sn = std::sin(r);
    const Vec2 d = p - c;
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}
inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}
inline float subtract(float a, float b) {
    return std::max(a, -b);
}
}  // namespace sdf

class Painter {
  public:
    Painter(int width, int height, float design = 128.0f);

    /// Design units per pixel (the antialiasing width).
    float pixel() const { return unit_; }
    float designWidth() const { return float(w_) * unit_; }
    float designHeight() const { return float(h_) * unit_; }

    /// Fills the shape (sdf(p) < 0) with a colour given per point.
    template <class Shape, class Paint>
    void fillWith(Shape&& shape, Paint&& paint, float feather = 0.0f) {
        const float aa = std::max(unit_, feather);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vec2 p{(float(x) + 0.5f) * unit_, (float(y) + 0.5f) * unit_};
                const float d = shape(p);
                if (d > aa) continue;
                const float cover = std::clamp(0.5f - d / aa, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                blend(x, y, paint(p), cover);
            }
    }
    template <class Shape>
    void fill(Shape&& shape, Color c, float feather = 0.0f) {
        fillWith(
            shape, [c](Vec2) { return c; }, feather);
    }
    /// Vertical gradient from `top` at design y0 to `bottom` at y1.
    template <class Shape>
    void fillGradient(Shape&& shape, Color top, Color bottom, float y0, float y1) {
        fillWith(shape, [=](Vec2 p) {
            return engine::lerp(top, bottom, engine::clamp01((p.y - y0) / (y1 - y0)));
        });
    }
    /// Outline of the shape `width` design units wide, centred on its edge.
    template <class Shape>
    void stroke(Shape&& shape, float width, Color c) {
        fill([&](Vec2 p) { return std::abs(shape(p)) - width * 0.5f; }, c);
    }
    /// Soft shadow of the shape, blurred over `blur` design units.
    template <class Shape>
    void shadow(Shape&& shape, Vec2 offset, float blur, Color c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vec2 p{(float(x) + 0.5f) * unit_ - offset.x,
                             (float(y) + 0.5f) * unit_ - offset.y};
                const float t = engine::clamp01(0.5f - shape(p) / (2.0f * blur));
                const float cover = t * t * (3.0f - 2.0f * t);
                if (cover > 0.0f) blend(x, y, c, cover);
            }
    }

    /// The painting as 8-bit straight RGBA.
    engine::render::SpriteImage image() const;

  private:
    void blend(int x, int y, Color c, float cover);

    int w_, h_;
    float unit_;
    std::vector<Color> px_;  // straight alpha
};

}  // namespace app::art
