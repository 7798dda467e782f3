/*
 * Prepares the plain data a backend draws from: culling volumes, view matrices, 2D transforms and
 * the interface command list. Bounds and frustum planes are both in world units, so a sphere can
 * be tested directly against planes built from a world-to-clip matrix. Interface commands copy the
 * transform and clip in force when they are added, so both must be set beforehand.
 */
#include "engine/render/render_frame.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

BoundingSphere boundsOf(const MeshDraw& draw) {
    const auto& m = draw.model.m;
    // Every unit primitive fits in the cube of side 1 about its origin: half its diagonal.
    constexpr float kUnitRadius = 0.8660254f;
    // Compares squared column lengths and takes one root at the end. A box scaled by (2, 1, 1)
    // gives 4, so its radius is 0.866 * 2, about 1.73.
    float longest = 0.0f;
    for (int c = 0; c < 3; ++c)
        longest = std::max(longest, m[c][0] * m[c][0] + m[c][1] * m[c][1] + m[c][2] * m[c][2]);
    return {{m[3][0], m[3][1], m[3][2]}, kUnitRadius * std::sqrt(longest)};
}

Frustum Frustum::fromMatrix(const Mat4& c) {
    // Rows of the matrix; each plane is the last row plus or minus one of the others.
    const auto row = [&](int r) { return Vec4{c.at(r, 0), c.at(r, 1), c.at(r, 2), c.at(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // Clip space keeps -w <= x, which is w + x >= 0: the last row plus the first. The other planes
    // follow the same way.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Unit normals make the plane distance comparable with a sphere's radius.
        if (len > 0) p = p * (1.0f / len);
    }
    return f;
}

bool Frustum::intersects(const BoundingSphere& s) const {
    // Rejects only a sphere wholly outside one plane, so one just beyond a corner may still pass.
    for (const Vec4& p : planes)
        if (p.x * s.centre.x + p.y * s.centre.y + p.z * s.centre.z + p.w < -s.radius) return false;
    return true;
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    return Mat4::scaling({1, 1, -1}) * Mat4::trs(position, rotation, Vec3::one()).inverse();
}

Affine2 Affine2::rotation(float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    // With y pointing down, this turns +x toward +y: clockwise on screen.
    return {c, s, -s, c, 0, 0};
}

Affine2 Affine2::aboutPivot(Vec2 pivot, float degrees, Vec2 scale) {
    // Read right to left: the pivot moves to the origin, scale and rotation act there, then it
    // moves back, so the pivot itself stays put.
    return translation(pivot) * rotation(degrees) * scaling(scale) * translation(-pivot);
}

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

UiRect UiRect::intersect(const UiRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    // Without overlap the size would be negative: spans 0..10 and 20..30 give x0 = 20 and x1 = 10,
    // clamped to width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiDrawList::clear() {
    commands_.clear();
    arena_.clear();
    clipStack_.clear();
    transform_ = Affine2::identity();
}

// The returned reference holds only until the next command is added, which may move the storage.
UiCommand& UiDrawList::push(UiCommandKind kind, const UiRect& r, Color color) {
    UiCommand& c = commands_.emplace_back();
    c.kind = kind;
    c.rect = r;
    c.color = color;
    c.transform = transform_;
    if (!clipStack_.empty()) {
        c.clipped = true;
        c.clip = clipStack_.back();
    }
    return c;
}

UiCommand& UiDrawList::rect(const UiRect& r, Color color, float cornerRadius) {
    UiCommand& c = push(UiCommandKind::Rect, r, color);
    c.cornerRadius = cornerRadius;
    return c;
}

UiCommand& UiDrawList::sprite(const UiRect& r, SpriteId sprite, Color tint) {
    UiCommand& c = push(UiCommandKind::Sprite, r, tint);
    c.sprite = sprite;
    return c;
}

UiCommand& UiDrawList::text(const UiRect& box, std::string_view utf8, float fontSize, Color color,
                            HAlign h, VAlign v) {
    UiCommand& c = push(UiCommandKind::Text, box, color);
    // An offset stays valid when the arena grows, and the copied text need not outlive the call.
    c.textOffset = uint32_t(arena_.size());
    c.textLength = uint32_t(utf8.size());
    arena_.append(utf8);
    c.fontSize = fontSize;
    c.hAlign = h;
    c.vAlign = v;
    return c;
}

void UiDrawList::pushClip(const UiRect& r) {
    // Each entry is already cut by those around it, so push() needs only the top one.
    clipStack_.push_back(clipStack_.empty() ? r : clipStack_.back().intersect(r));
}

void UiDrawList::popClip() {
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void RenderFrame::clear() {
    meshes.clear();
    lines.clear();
    particles.clear();
    ui.clear();
}

// Flags not set here keep MeshDraw's defaults; callers adjust them through the reference before
// adding another mesh.
MeshDraw& RenderFrame::mesh(Primitive p, const Mat4& model, Color color) {
    MeshDraw& m = meshes.emplace_back();
    m.primitive = p;
    m.model = model;
    m.material.color = color;
    return m;
}

}  // namespace engine::render
