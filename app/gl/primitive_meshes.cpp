/*
 * Builds the vertex and index lists for each primitive shape, within half a unit of the origin on
 * every axis. A switch picks a generator, which computes corner points and hands triangles to a
 * shared builder that appends them to the mesh. Generators need not care about corner order: they
 * pass a rough outward direction, and the builder swaps corners to match it. Curved sides of the
 * cylinder and capsule carry smooth normals, while the other surfaces get one normal per facet.
 */
#include "app/gl/primitive_meshes.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace app::gl {
namespace {

using engine::cross;
using engine::dot;
using engine::kPi;
using engine::Vec3;
using engine::render::Primitive;

// Appends triangles to a mesh it only references, so the mesh must outlive it. Vertices are never
// shared between triangles, which lets neighbouring facets keep different normals at the same
// position.
class Builder {
  public:
    explicit Builder(MeshData& m) : m_(m) {}

    /// Triangle with per-vertex normals; `outward` decides the winding.
    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc, Vec3 outward) {
        // In this left-handed space a triangle is counter-clockwise on screen, seen from
        // outside, when its algebraic cross product points inward.
        if (dot(cross(b - a, c - a), outward) > 0.0f) {
            // Position and normal are swapped together so that each corner keeps its own normal.
            std::swap(b, c);
            std::swap(nb, nc);
        }
        // Indices are 16 bits wide, so a mesh must stay within 65536 vertices. The largest one
        // built here, the capsule, has 192 triangles and therefore 576 vertices.
        const auto base = uint16_t(m_.vertices.size());
        m_.vertices.push_back({a, na.normalized()});
        m_.vertices.push_back({b, nb.normalized()});
        m_.vertices.push_back({c, nc.normalized()});
        m_.indices.push_back(base);
        m_.indices.push_back(uint16_t(base + 1));
        m_.indices.push_back(uint16_t(base + 2));
    }
    /// Flat-shaded triangle facing `outward` (its true face normal is used).
    void flat(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        // The cross product's sign depends on corner order, so it is flipped to agree with
        // `outward`. That vector only has to lie on the correct side of the face; it need not be
        // unit length or exact.
        Vec3 n = cross(b - a, c - a).normalized();
        if (dot(n, outward) < 0.0f) n = -n;
        tri(a, b, c, n, n, n, outward);
    }
    // The corners must run around the perimeter in either direction, because the quad is split
    // along the diagonal from a to c.
    void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
        flat(a, b, c, outward);
        flat(a, c, d, outward);
    }

  private:
    MeshData& m_;
};

// Angle 0 lies on +x and grows toward +z. Callers also use this for normals, with `radius` as the
// radial part and `y` as the vertical part.
Vec3 ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

void box(Builder& b) {
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // Only one component of each vector is set below, so the others have to start at zero.
            // For axis 0 and side 1, n is (1, 0, 0), u is (0, 0.5, 0) and v is (0, 0, 0.5), giving
            // corners (0.5, ±0.5, ±0.5).
            Vec3 n, u, v;
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const Vec3 c = n * 0.5f;
            b.flatQuad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
}

void sphere(Builder& b) {
    // Icosahedron subdivided once: 80 chunky facets.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // The corners are moved onto a sphere of radius 0.5, giving the unit diameter.
    for (Vec3& p : v) p = p.normalized() * 0.5f;
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : faces) {
        const Vec3 a = v[size_t(f[0])], c1 = v[size_t(f[1])], c2 = v[size_t(f[2])];
        // Edge midpoints lie inside the sphere, so they are pushed back out to radius 0.5.
        // Neighbouring faces compute the same midpoint for a shared edge, which leaves no cracks.
        const Vec3 ab = (a + c1).normalized() * 0.5f, bc = (c1 + c2).normalized() * 0.5f,
                   ca = (c2 + a).normalized() * 0.5f;
        const std::array<std::array<Vec3, 3>, 4> sub = {
            {{a, ab, ca}, {ab, c1, bc}, {ca, bc, c2}, {ab, bc, ca}}};
        // The sphere is centred on the origin, so the sum of a facet's corners points outward,
        // whatever order the face table lists them in.
        for (const auto& s : sub) b.flat(s[0], s[1], s[2], (s[0] + s[1] + s[2]));
    }
}

void cylinder(Builder& b, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * float(i) / float(segments);
        const float a1 = 2.0f * kPi * float(i + 1) / float(segments);
        const Vec3 p0 = ring(a0, 0.5f, -0.5f), p1 = ring(a1, 0.5f, -0.5f);
        const Vec3 q0 = ring(a0, 0.5f, 0.5f), q1 = ring(a1, 0.5f, 0.5f);
        const Vec3 n0 = ring(a0, 1.0f, 0.0f), n1 = ring(a1, 1.0f, 0.0f);
        // The sum of the two edge normals points through the middle of the segment, which is
        // enough to settle the winding of both side triangles.
        const Vec3 out = n0 + n1;
        b.tri(p0, p1, q1, n0, n1, n1, out);
        b.tri(p0, q1, q0, n0, n1, n0, out);
        // The caps are separate flat triangles, so the rim stays a hard edge beside the smoothly
        // shaded side.
        b.flat({0, 0.5f, 0}, q0, q1, Vec3::up());
        b.flat({0, -0.5f, 0}, p0, p1, -Vec3::up());
    }
}

void cone(Builder& b, int segments) {
    const Vec3 apex{0, 0.5f, 0};
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * float(i) / float(segments);
        const float a1 = 2.0f * kPi * float(i + 1) / float(segments);
        const Vec3 p0 = ring(a0, 0.5f, -0.5f), p1 = ring(a1, 0.5f, -0.5f);
        // The side rises 1 while the radius shrinks by 0.5, so (1, 0.5) in radial and vertical
        // terms is perpendicular to the slope. It only chooses the side; the facet's own normal is
        // used for shading.
        b.flat(p0, p1, apex, ring((a0 + a1) * 0.5f, 1.0f, 0.5f));
        b.flat({0, -0.5f, 0}, p0, p1, -Vec3::up());
    }
}

void capsule(Builder& b, int segments, int capRings) {
    // Radius 0.5 across, straight part from y -0.25 to 0.25, caps half-ellipsoids 0.25 high.
    const float rx = 0.5f, ry = 0.25f;
    // Profile from the bottom pole to the top pole: (radius, y, normal radial, normal y).
    struct P {
        float r, y, nr, ny;
    };
    std::vector<P> profile;
    for (int k = 0; k <= capRings; ++k) {
        // The angle runs from -90 to 0 degrees, so `capRings` must be at least 1. With 4 rings, k
        // = 1 gives -67.5 degrees, a radius of about 0.191 and y of about -0.481.
        const float phi = -0.5f * kPi + 0.5f * kPi * float(k) / float(capRings);
        const float c = std::cos(phi), s = std::sin(phi);
        // Dividing by the radii, rather than multiplying, gives the true normal direction of an
        // ellipse. It is not unit length; the builder normalizes it.
        profile.push_back({rx * c, -0.25f + ry * s, c / rx, s / ry});
    }
    // This loop starts again at the full radius, now at y 0.25. The step from the previous point
    // at y -0.25 forms the straight wall, and both ends of it have horizontal normals.
    for (int k = 0; k <= capRings; ++k) {
        const float phi = 0.5f * kPi * float(k) / float(capRings);
        const float c = std::cos(phi), s = std::sin(phi);
        profile.push_back({rx * c, 0.25f + ry * s, c / rx, s / ry});
    }
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const P lo = profile[k], hi = profile[k + 1];
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * kPi * float(i) / float(segments);
            const float a1 = 2.0f * kPi * float(i + 1) / float(segments);
            const Vec3 p0 = ring(a0, lo.r, lo.y), p1 = ring(a1, lo.r, lo.y);
            const Vec3 q0 = ring(a0, hi.r, hi.y), q1 = ring(a1, hi.r, hi.y);
            const Vec3 np0 = ring(a0, lo.nr, lo.ny), np1 = ring(a1, lo.nr, lo.ny);
            const Vec3 nq0 = ring(a0, hi.nr, hi.ny), nq1 = ring(a1, hi.nr, hi.ny);
            const Vec3 out = np0 + np1 + nq0 + nq1;
            // At a pole the ring shrinks to a point and one of the two triangles has no area, so
            // it is skipped. The bottom band drops this one and the top band drops the next.
            if (lo.r > 1e-4f) b.tri(p0, p1, q1, np0, np1, nq1, out);
            if (hi.r > 1e-4f) b.tri(p0, q1, q0, np0, nq1, nq0, out);
        }
    }
}

}  // namespace

// A value that matches no case yields an empty mesh.
MeshData buildPrimitiveMesh(Primitive primitive) {
    MeshData m;
    Builder b(m);
    switch (primitive) {
        case Primitive::Box:
            box(b);
            break;
        case Primitive::Sphere:
            sphere(b);
            break;
        case Primitive::Cylinder:
            cylinder(b, 12);
            break;
        case Primitive::Capsule:
            capsule(b, 12, 4);
            break;
        case Primitive::Cone:
            cone(b, 10);
            break;
        case Primitive::Plane:
            b.flatQuad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f},
                       Vec3::up());
            break;
        case Primitive::Quad:
            // Both sides are built, each with its own normal and winding, so the quad faces front
            // from either direction.
            for (float side : {-1.0f, 1.0f})
                b.flatQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                           {0, 0, side});
            break;
    }
    return m;
}

}  // namespace app::gl
