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
        forTiles(shape, aa, [&](int x, int y, Vec2 p, bool inside) {
            if (inside) return blend(x, y, paint(p), 1.0f);
            const float d = shape(p);
            if (d > aa) return;
            const float cover = std::clamp(0.5f - d / aa, 0.0f, 1.0f);
            if (cover > 0.0f) blend(x, y, paint(p), cover);
        });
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
        const auto moved = [&](Vec2 p) { return shape(p - offset); };
        forTiles(moved, 2.0f * blur, [&](int x, int y, Vec2 p, bool inside) {
            if (inside) return blend(x, y, c, 1.0f);
            const float t = engine::clamp01(0.5f - moved(p) / (2.0f * blur));
            const float cover = t * t * (3.0f - 2.0f * t);
            if (cover > 0.0f) blend(x, y, c, cover);
        });
    }

    /// The painting as 8-bit straight RGBA.
    engine::render::SpriteImage image() const;

  private:
    /// Calls pixel(x, y, p, inside) for every pixel that a shape drawn with an edge `width`
    /// design units wide (cover 0 from +width/2 out, 1 from -width/2 in) may touch, with p the
    /// pixel's centre; `inside` says the whole pixel is covered. The shape is looked at once per
    /// tile of kTile pixels first: a tile whose centre lies far enough out of (or into) the shape
    /// is skipped (or covered) whole. Shapes are distances, so a point moves the value no more
    /// than its own move; kSlack allows for the drawings whose distances are a little steeper
    /// (waves, teeth), so every tile that is skipped or covered is one that the pixel-by-pixel
    /// look would have skipped or covered too.
    template <class Shape, class Pixel>
    void forTiles(Shape& shape, float width, Pixel&& pixel) {
        const float reach = float(kTile) * unit_ * 0.7072f * kSteepness + kSlack + width * 0.5f;
        for (int ty = 0; ty < h_; ty += kTile)
            for (int tx = 0; tx < w_; tx += kTile) {
                const int x1 = std::min(tx + kTile, w_), y1 = std::min(ty + kTile, h_);
                const float d =
                    shape(Vec2{float(tx + x1) * 0.5f * unit_, float(ty + y1) * 0.5f * unit_});
                if (d > reach) continue;
                const bool inside = d < -reach;
                for (int y = ty; y < y1; ++y)
                    for (int x = tx; x < x1; ++x)
                        pixel(x, y, Vec2{(float(x) + 0.5f) * unit_, (float(y) + 0.5f) * unit_},
                              inside);
            }
    }
    static constexpr int kTile = 8;
    static constexpr float kSteepness = 1.5f;
    static constexpr float kSlack = 10.0f;

    void blend(int x, int y, Color c, float cover);

    int w_, h_;
    float unit_;
    std::vector<Color> px_;  // straight alpha
};

}  // namespace app::art
