// Shape measures and the exact sphere-overlap and ray tests used by the physics queries.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace engine::physics_detail {

namespace {

// Floor for half extents and radii, so a zero size or scale still leaves a shape with some
// thickness.
constexpr float kMinSize = 1e-4f;

Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vec3 unitAxis(int axis) {
    Vec3 v;
    v[axis] = 1.0f;
    return v;
}

/// First t >= 0 where the ray enters the sphere (the origin is outside it).
bool raySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
    // Solves the quadratic for t with its leading term taken as 1, so d must be unit length.
    Vec3 m = o - c;
    float b = dot(m, d);
    float cc = dot(m, m) - r * r;
    // Outside the sphere and moving away from its centre: no hit ahead.
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Projects p on the axis, which must be unit length, and clamps to the segment's ends.
Vec3 closestOnSegment(Vec3 p, Vec3 centre, Vec3 axis, float halfSegment) {
    float s = std::clamp(dot(p - centre, axis), -halfSegment, halfSegment);
    return centre + axis * s;
}

}  // namespace

// The downcasts rely on shape() matching the collider's real type.
ShapeParams paramsOf(const Collider& c) {
    ShapeParams p;
    p.shape = c.shape();
    p.trigger = c.isTrigger;
    p.center = c.center;
    switch (c.shape()) {
        case Collider::Shape::Box:
            p.size = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            p.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        case Collider::Shape::Capsule: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            p.radius = k.radius;
            p.height = k.height;
            // The direction later indexes vector components, so it must stay within 0..2.
            p.direction = std::clamp(k.direction, 0, 2);
            break;
        }
    }
    return p;
}

// Applies scale to the local sizes. Signs are dropped, so a mirrored object keeps positive
// dimensions.
ShapeDims dimsOf(const ShapeParams& p, Vec3 lossyScale) {
    Vec3 s = absVec(lossyScale);
    ShapeDims d;
    switch (p.shape) {
        case Collider::Shape::Box: {
            Vec3 h = scale(absVec(p.size), s) * 0.5f;
            d.halfExtents = {std::max(h.x, kMinSize), std::max(h.y, kMinSize),
                             std::max(h.z, kMinSize)};
            break;
        }
        case Collider::Shape::Sphere:
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            d.radius = std::max(std::fabs(p.radius) * std::max({s.x, s.y, s.z}), kMinSize);
            break;
        case Collider::Shape::Capsule: {
            int a = p.direction;
            // The two axes across the capsule: for a = 1 these are 2 and 0.
            float cross = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            d.axis = a;
            d.radius = std::max(std::fabs(p.radius) * cross, kMinSize);
            // The half height includes the caps and is never less than the radius, so halfSegment
            // cannot go negative. Unscaled, height 2 and radius 0.5 give a halfSegment of 0.5;
            // height 0.5 gives 0, a plain sphere.
            float half = std::max(std::fabs(p.height) * s[a] * 0.5f, d.radius);
            d.halfSegment = half - d.radius;
            break;
        }
    }
    return d;
}

// Places the shape in the world and computes its bounds; the sizes come from p, while c supplies
// only the object's transform.
WorldShape worldShapeOf(const Collider& c, const ShapeParams& p) {
    const SceneObject& o = *c.object();
    WorldShape w;
    w.shape = p.shape;
    w.rotation = o.rotation();
    w.centre = o.transformPoint(p.center);
    w.dims = dimsOf(p, o.lossyScale());
    Vec3 ext;
    switch (p.shape) {
        case Collider::Shape::Box: {
            Vec3 ax = w.rotation * Vec3::right(), ay = w.rotation * Vec3::up(),
                 az = w.rotation * Vec3::forward();
            const Vec3& h = w.dims.halfExtents;
            // Sums each rotated axis's reach along the world axes: a box of half extents 1 turned
            // 45 degrees about y reaches about 1.414 in x.
            ext = absVec(ax) * h.x + absVec(ay) * h.y + absVec(az) * h.z;
            break;
        }
        case Collider::Shape::Sphere:
            ext = Vec3::one() * w.dims.radius;
            break;
        case Collider::Shape::Capsule:
            w.axis = (w.rotation * unitAxis(w.dims.axis)).normalized();
            ext = absVec(w.axis) * w.dims.halfSegment + Vec3::one() * w.dims.radius;
            break;
    }
    w.aabbMin = w.centre - ext;
    w.aabbMax = w.centre + ext;
    return w;
}

// Rejects by bounding box first, then measures from c to the nearest point of the shape. Touching
// counts as overlap.
bool sphereOverlaps(const WorldShape& s, Vec3 c, float r) {
    for (int i = 0; i < 3; ++i)
        if (c[i] + r < s.aabbMin[i] || c[i] - r > s.aabbMax[i]) return false;
    switch (s.shape) {
        case Collider::Shape::Sphere: {
            float sum = r + s.dims.radius;
            return (c - s.centre).lengthSquared() <= sum * sum;
        }
        case Collider::Shape::Box: {
            // Only rotation and position are undone, since the half extents already include scale.
            Vec3 local = s.rotation.inverse() * (c - s.centre);
            const Vec3& h = s.dims.halfExtents;
            // Nearest point of the box; a centre inside the box is its own nearest point, giving
            // distance 0.
            Vec3 q{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                   std::clamp(local.z, -h.z, h.z)};
            return (local - q).lengthSquared() <= r * r;
        }
        case Collider::Shape::Capsule: {
            Vec3 p = closestOnSegment(c, s.centre, s.axis, s.dims.halfSegment);
            float sum = r + s.dims.radius;
            return (c - p).lengthSquared() <= sum * sum;
        }
    }
    return false;
}

// Expects a unit d, so t is a distance. A ray starting inside a shape does not hit it. Use t and
// normal only when this returns true, as a failed test may have written to them.
bool rayHits(const WorldShape& s, Vec3 o, Vec3 d, float maxDistance, float& t, Vec3& normal) {
    switch (s.shape) {
        case Collider::Shape::Sphere: {
            if ((o - s.centre).lengthSquared() < s.dims.radius * s.dims.radius) return false;
            if (!raySphere(o, d, s.centre, s.dims.radius, t) || t > maxDistance) return false;
            normal = (o + d * t - s.centre).normalized();
            return true;
        }
        case Collider::Shape::Box: {
            Quat inv = s.rotation.inverse();
            // Rotation keeps lengths, so t found in box space is also the world distance.
            Vec3 lo = inv * (o - s.centre), ld = inv * d;
            const Vec3& h = s.dims.halfExtents;
            float tmin = -INFINITY, tmax = INFINITY;
            int axis = -1;
            float sign = 1;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of faces: a miss if the origin lies outside them,
                // otherwise the axis sets no limit.
                if (std::fabs(ld[i]) < 1e-9f) {
                    if (lo[i] < -h[i] || lo[i] > h[i]) return false;
                    continue;
                }
                float t1 = (-h[i] - lo[i]) / ld[i], t2 = (h[i] - lo[i]) / ld[i];
                // Moving along +axis the ray enters through the negative face; when the swap shows
                // it moving the other way, the entry normal is positive.
                float entrySign = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    entrySign = 1;
                }
                // The ray is inside the box only once it has entered all three slabs, so the
                // latest entry gives the hit face.
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                    sign = entrySign;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            // A negative entry means the origin is inside the box or the box lies behind it.
            if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;
            t = tmin;
            Vec3 n;
            n[axis] = sign;
            normal = s.rotation * n;
            return true;
        }
        case Collider::Shape::Capsule: {
            const float r = s.dims.radius, hs = s.dims.halfSegment;
            Vec3 near = closestOnSegment(o, s.centre, s.axis, hs);
            if ((o - near).lengthSquared() < r * r) return false;
            float best = INFINITY;
            Vec3 m = o - s.centre;
            // Removing the parts along the axis reduces the side wall to a circle test in the
            // plane across it.
            Vec3 dm = d - s.axis * dot(d, s.axis), mm = m - s.axis * dot(m, s.axis);
            float A = dot(dm, dm), B = dot(mm, dm), C = dot(mm, mm) - r * r;
            // dm is shorter than d unless the ray is square to the axis, hence the division by A.
            // Near zero the ray runs along the axis and only the caps can be entered.
            if (A > 1e-12f) {
                float disc = B * B - A * C;
                if (disc >= 0) {
                    float tc = (-B - std::sqrt(disc)) / A;
                    // The wall counts only between the segment's ends; beyond them the caps
                    // decide.
                    if (tc >= 0 && std::fabs(dot(m + d * tc, s.axis)) <= hs) {
                        best = tc;
                        normal = (mm + dm * tc).normalized();
                    }
                }
            }
            // An origin outside the capsule is outside both end spheres, as raySphere requires.
            // The smallest entry among wall and caps wins.
            for (float end : {-hs, hs}) {
                Vec3 capCentre = s.centre + s.axis * end;
                float tc = 0;
                if (raySphere(o, d, capCentre, r, tc) && tc < best) {
                    best = tc;
                    normal = (o + d * tc - capCentre).normalized();
                }
            }
            if (best > maxDistance) return false;
            t = best;
            return true;
        }
    }
    return false;
}

}  // namespace engine::physics_detail
