/*
 * Turns matrices and draw calls into the plain data of a frame. Model matrices become bounding
 * spheres, and world-to-clip matrices become planes that those spheres are tested against, at rest
 * or swept along a direction. The camera and shadow matrices built here map world space to an eye
 * space that looks down -Z. Interface commands copy the transform and clip in force when they are
 * added, so both must be set before the command they apply to.
 */
#include "engine/render/render_frame.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

BoundingSphere boundsOf(const MeshDraw& draw) {
    return boundsOf(draw.model);
}

BoundingSphere boundsOf(const Mat4& model) {
    const auto& m = model.m;
    // Every unit primitive fits in the cube of side 1 about its origin: half its diagonal.
    constexpr float kUnitRadius = 0.8660254f;
    float longest = 0.0f;
    // Columns 0 to 2 are the scaled axes. Squared lengths are compared so that one square root is
    // enough: scale (1, 2, 3) keeps 9 and gives a radius of 3 * 0.866 = 2.6.
    for (int c = 0; c < 3; ++c)
        longest = std::max(longest, m[c][0] * m[c][0] + m[c][1] * m[c][1] + m[c][2] * m[c][2]);
    return {{m[3][0], m[3][1], m[3][2]}, kUnitRadius * std::sqrt(longest)};
}

Frustum Frustum::fromMatrix(const Mat4& c) {
    // Rows of the matrix; each plane is the last row plus or minus one of the others.
    const auto row = [&](int r) { return Vec4{c.at(r, 0), c.at(r, 1), c.at(r, 2), c.at(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // Clip space keeps -w <= x <= w, so x + w >= 0 gives the left plane and w - x >= 0 the right
    // one; y and z follow alike.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // With a unit normal the plane value is a distance in world units, comparable with a
        // sphere's radius. A zero normal is left as it is, to avoid dividing by zero.
        if (len > 0) p = p * (1.0f / len);
    }
    return f;
}

bool Frustum::intersects(const BoundingSphere& s) const {
    for (const Vec4& p : planes)
        if (p.x * s.centre.x + p.y * s.centre.y + p.z * s.centre.z + p.w < -s.radius) return false;
    return true;
}

bool Frustum::intersectsSwept(const BoundingSphere& s, Vec3 direction, float length) const {
    const Vec3 end = s.centre + direction * length;
    for (const Vec4& p : planes) {
        const float atStart = p.x * s.centre.x + p.y * s.centre.y + p.z * s.centre.z + p.w;
        const float atEnd = p.x * end.x + p.y * end.y + p.z * end.z + p.w;
        // The distance changes linearly along the sweep, so both ends must be behind the same
        // plane to rule out everything between them.
        if (atStart < -s.radius && atEnd < -s.radius) return false;
    }
    return true;
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    return Mat4::scaling({1, 1, -1}) * Mat4::trs(position, rotation, Vec3::one()).inverse();
}

Vec3 towardLight(const LightSettings& light) {
    return -(light.direction.lengthSquared() > 0 ? light.direction.normalized() : Vec3{0, -1, 0});
}

namespace {

float shadowDepth(const ShadowSettings& shadow) {
    return shadow.radius * 4.0f + 60.0f;
}

Mat4 lookAlong(Vec3 eye, Vec3 forward) {
    const Vec3 f = forward.normalized();
    // A forward axis close to vertical is nearly parallel to +Y, and their cross product would
    // shrink toward zero; +Z serves as up there.
    const Vec3 up = std::abs(f.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 s = cross(f, up).normalized();
    const Vec3 u = cross(s, f);
    Mat4 v;
    v.at(0, 0) = s.x, v.at(0, 1) = s.y, v.at(0, 2) = s.z, v.at(0, 3) = -dot(s, eye);
    v.at(1, 0) = u.x, v.at(1, 1) = u.y, v.at(1, 2) = u.z, v.at(1, 3) = -dot(u, eye);
    v.at(2, 0) = -f.x, v.at(2, 1) = -f.y, v.at(2, 2) = -f.z, v.at(2, 3) = dot(f, eye);
    return v;
}

}  // namespace

Mat4 shadowView(const ShadowSettings& shadow, Vec3 toLight) {
    // Half the depth back puts the focus mid-box: radius 20 gives depth 140 and an eye 70 away.
    const Vec3 eye = shadow.focus + toLight * (shadowDepth(shadow) * 0.5f);
    return lookAlong(eye, -toLight);
}

Mat4 shadowProjection(const ShadowSettings& shadow, float margin) {
    const float r = shadow.radius + margin;
    return Mat4::ortho(-r, r, -r, r, 0.1f, shadowDepth(shadow));
}

Affine2 Affine2::rotation(float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    // With y pointing down, this turns +x toward +y: clockwise on screen.
    return {c, s, -s, c, 0, 0};
}

Affine2 Affine2::aboutPivot(Vec2 pivot, float degrees, Vec2 scale) {
    // Applied right to left: the pivot moves to the origin, then scale, rotation and the move
    // back.
    return translation(pivot) * rotation(degrees) * scaling(scale) * translation(-pivot);
}

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

UiRect UiRect::intersect(const UiRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiDrawList::clear() {
    commands_.clear();
    arena_.clear();
    clipStack_.clear();
    transform_ = Affine2::identity();
}

UiCommand& UiDrawList::push(UiCommandKind kind, const UiRect& r, Color color) {
    // The returned reference lasts only until the next command is added, which may reallocate the
    // vector.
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
    // An offset stays valid when the arena grows and moves; a pointer would not.
    c.textOffset = uint32_t(arena_.size());
    c.textLength = uint32_t(utf8.size());
    arena_.append(utf8);
    c.fontSize = fontSize;
    c.hAlign = h;
    c.vAlign = v;
    return c;
}

void UiDrawList::pushClip(const UiRect& r) {
    // Each entry is already cut by those below it, so the top alone is the effective clip.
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

MeshDraw& RenderFrame::mesh(Primitive p, const Mat4& model, Color color) {
    MeshDraw& m = meshes.emplace_back();
    m.primitive = p;
    m.model = model;
    m.material.color = color;
    return m;
}

}  // namespace engine::render
