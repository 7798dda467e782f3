/*
 * Works out polygon distances and keeps the painter's pixel buffer: each layer is mixed into it by
 * blend, and image turns the finished buffer into bytes.
 */
#include "app/art/painter.h"

namespace app::art {

float sdf::polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = engine::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // The nearest edge gives the squared size, and the sign flips at each edge crossed by a level
    // ray from p, so either winding works. Neighbouring points must differ, since e is divided by
    // its squared length.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float h = std::clamp(engine::dot(w, e) / engine::dot(e, e), 0.0f, 1.0f);
        const Vec2 b = w - e * h;
        d = std::min(d, engine::dot(b, b));
        const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
}

Painter::Painter(int width, int height, float design)
    : w_(width),
      h_(height),
      unit_(design / float(width)),
      px_(size_t(width) * size_t(height), Color{0, 0, 0, 0}) {}

void Painter::blend(int x, int y, Color c, float cover) {
    Color& d = px_[size_t(y) * size_t(w_) + size_t(x)];
    const float a = engine::clamp01(c.a * cover);
    // Half-covering white over an empty pixel gives outA 0.5 and colour 1.0, not a greyed 0.5.
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f) return;
    const float k = d.a * (1.0f - a);
    d.r = (c.r * a + d.r * k) / outA;
    d.g = (c.g * a + d.g * k) / outA;
    d.b = (c.b * a + d.b * k) / outA;
    d.a = outA;
}

engine::render::SpriteImage Painter::image() const {
    engine::render::SpriteImage img(w_, h_);
    auto q = [](float v) { return uint8_t(std::lround(engine::clamp01(v) * 255.0f)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Color& c = px_[i];
        img.pixels[i * 4 + 0] = q(c.r);
        img.pixels[i * 4 + 1] = q(c.g);
        img.pixels[i * 4 + 2] = q(c.b);
        img.pixels[i * 4 + 3] = q(c.a);
    }
    return img;
}

}  // namespace app::art
