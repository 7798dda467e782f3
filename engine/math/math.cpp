/*
 * Gives the out-of-line parts of the math library: scalar and angle stepping, smoothing,
 * quaternion conversions and blending, and matrix building, products and inversion. Nothing here
 * keeps state between calls; smoothDamp carries its motion in the caller's velocity. Quaternions
 * become matrices through one double-precision helper, which eulerAngles, Mat4::rotation and
 * Mat4::trs share, so they agree on conventions. The way back, from axes to a quaternion, serves
 * lookRotation. Several functions lean on normalized() returning an exact zero vector or the
 * identity for degenerate input.
 */
#include "engine/math/math.h"

#include <cfloat>
#include <cstring>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Scalars

float moveTowards(float current, float target, float maxDelta) {
    // Testing the remaining distance first makes the last step land exactly on target: from 0 to
    // 10 by 3 gives 3, 6, 9, 10. A negative maxDelta never passes the test and moves the value
    // away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float repeat(float t, float length) {
    // Written as a negated comparison so that a NaN length returns 0 too, along with zero and
    // negative ones.
    if (!(length > 0.0f)) return 0.0f;
    // floor rounds down, not towards zero, so negative input wraps upwards: t = -30 with length
    // 360 has floor -1 and gives 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can leave r just outside the range. The upper end stays possible: a tiny negative t
    // yields length itself, not 0.
    return std::clamp(r, 0.0f, length);
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which the next
    // line turns into -20. Exactly opposite angles give +180.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    // The result is not wrapped back into one turn: halfway from 350 to 10 is 360, not 0.
    return a + deltaAngle(a, b) * clamp01(t);
}

// ---------------------------------------------------------------------------------------------
// Vectors

Vec2 Vec2::normalized() const {
    float len = length();
    // The threshold keeps near-zero lengths out of the division; a NaN length fails the comparison
    // and gives zero as well.
    return len > 1e-5f ? Vec2{x / len, y / len} : Vec2{};
}

Vec3 Vec3::normalized() const {
    float len = length();
    return len > 1e-5f ? Vec3{x / len, y / len, z / len} : Vec3{};
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 d = target - current;
    float len = d.length();
    // The zero-length test matters when maxDistance is negative, where the first test fails and
    // the division below would be by zero.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

// Game Programming Gems 4, "Critically Damped Ease-In/Ease-Out Smoothing".
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    // A zero, negative or NaN step leaves both the position and the velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vec3 change = current - target;
    const Vec3 originalTarget = target;
    // Limits how far ahead the spring may look, which bounds its speed: maxSpeed 10 with
    // smoothTime 0.5 allows 5 units. The default infinite maxSpeed never clamps.
    const float maxChange = maxSpeed * smoothTime;
    const float changeLen = change.length();
    if (changeLen > maxChange && changeLen > 0.0f) change = change / changeLen * maxChange;
    // After clamping, the spring chases this nearer point. The real target is kept in
    // originalTarget for the overshoot test.
    target = current - change;

    const Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * expo;
    Vec3 output = target + (change + temp) * expo;

    // Never overshoot the original target.
    if (dot(originalTarget - current, output - originalTarget) > 0.0f) {
        // The dot product is positive once output lies beyond the target as seen from current.
        // Velocity must be cleared too, or the next call would carry the motion past the target.
        output = originalTarget;
        velocity = Vec3::zero();
    }
    return output;
}

// ---------------------------------------------------------------------------------------------
// Quaternions

namespace {

// Rotation matrix (row, col) of a quaternion (normalised on the fly), in double precision.
struct Rot3 {
    double r[3][3];
};

Rot3 toMatrix(const Quat& q) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length makes a quaternion of any nonzero length give a pure
    // rotation. An all-zero one gives s = 0 and therefore the identity matrix.
    double s = n > 0.0 ? 2.0 / n : 0.0;
    Rot3 m;
    m.r[0][0] = 1 - s * (y * y + z * z);
    m.r[0][1] = s * (x * y - w * z);
    m.r[0][2] = s * (x * z + w * y);
    m.r[1][0] = s * (x * y + w * z);
    m.r[1][1] = 1 - s * (x * x + z * z);
    m.r[1][2] = s * (y * z - w * x);
    m.r[2][0] = s * (x * z - w * y);
    m.r[2][1] = s * (y * z + w * x);
    m.r[2][2] = 1 - s * (x * x + y * y);
    return m;
}

// Quaternion from an orthonormal rotation matrix given by its columns (Shepperd's method).
Quat fromBasis(Vec3 c0, Vec3 c1, Vec3 c2) {
    const double m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const double m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const double m02 = c2.x, m12 = c2.y, m22 = c2.z;
    const double trace = m00 + m11 + m22;
    double x, y, z, w;
    // Each branch takes the root for a component known to be large, so s is four times that
    // component and the divisions stay well away from zero. For 180 degrees about X the diagonal
    // is 1, -1, -1: the trace is -1, the second branch gets s = 4, and the result is x = 1, w = 0.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    return Quat{float(x), float(y), float(z), float(w)}.normalized();
}

float wrap360(double degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next line.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    float f = float(d);
    // Narrowing to float can round up: -1e-9 becomes 359.999999999 in double and 360 in float.
    // Folding that to 0 keeps the result below 360.
    if (f >= 360.0f) f = 0.0f;
    return f;
}

}  // namespace

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    // The exact comparison works because normalized() returns exactly zero for a too-short axis.
    if (a == Vec3::zero()) return identity();
    // A quaternion stores half the angle: 90 degrees about +Y gives (0, 0.7071, 0, 0.7071).
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 degrees) {
    const double k = 3.14159265358979323846 / 360.0;  // degrees -> half-angle radians
    const double hx = degrees.x * k, hy = degrees.y * k, hz = degrees.z * k;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // q = Ry * Rx * Rz, expanded.
    const double x = cy * sx * cz + sy * cx * sz;
    const double y = sy * cx * cz - cy * sx * sz;
    const double z = cy * cx * sz - sy * sx * cz;
    const double w = cy * cx * cz + sy * sx * sz;
    return {float(x), float(y), float(z), float(w)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    // The order of the operands fixes the handedness: up = +Y and f = +Z give +X, the right axis.
    Vec3 r = cross(up, f);
    if (r.length() < 1e-5f * std::max(1.0f, up.length())) {
        // Up is zero or parallel to forward: use the shortest rotation taking +Z onto forward.
        if (f.z < -0.999999f) return {0, 1, 0, 0};  // 180 degrees about Y
        // The cross product has length sin(angle) and 1 + f.z is 1 + cos(angle), so normalising
        // gives the half-angle quaternion. For f = +Y this is (-1, 0, 0, 1), or -90 degrees about
        // X. Near -Z both parts shrink to nothing, which is why that case returned above.
        Vec3 axis = cross(Vec3::forward(), f);
        Quat q{axis.x, axis.y, axis.z, 1.0f + f.z};
        return q.normalized();
    }
    r = r.normalized();
    // up need not be perpendicular to forward; recomputing it from two perpendicular unit vectors
    // gives the orthonormal basis that fromBasis requires.
    Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Vec3 Quat::eulerAngles() const {
    const Rot3 m = toMatrix(*this);
    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    // R = Ry * Rx * Rz:  R12 = -sin x,  R10 = cos x sin z,  R11 = cos x cos z,
    //                    R02 = sin y cos x,  R22 = cos y cos x.
    const double cosX = std::sqrt(m.r[1][0] * m.r[1][0] + m.r[1][1] * m.r[1][1]);
    // cosX is never negative, so x lies within -90..90 before wrapping, and -30 is reported as
    // 330. Using atan2 avoids the domain error asin would meet if rounding pushed its argument
    // past 1.
    const double ex = std::atan2(-m.r[1][2], cosX);
    double ey, ez;
    // Below this limit all four entries used here are close to zero, and their atan2 would be
    // mostly rounding noise.
    if (cosX > 1e-6) {
        ey = std::atan2(m.r[0][2], m.r[2][2]);
        ez = std::atan2(m.r[1][0], m.r[1][1]);
    } else {
        // Gimbal pole (x = +-90): only y -+ z is defined. Put it all into y, z = 0;
        // with z = 0, R00 = cos y and R20 = -sin y.
        ey = std::atan2(-m.r[2][0], m.r[0][0]);
        ez = 0.0;
    }
    return {wrap360(ex * kToDeg), wrap360(ey * kToDeg), wrap360(ez * kToDeg)};
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion too short to hold a direction becomes the identity instead of being divided by
    // almost nothing.
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps rounding above 1
    // from making acos return NaN.
    float d = std::min(std::fabs(dot(a, b)), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, since acos is unreliable this near
    // 1.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat slerp(Quat a, Quat b, float t) {
    return slerpUnclamped(a, b, clamp01(t));
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {  // shortest way
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 1.8 degrees of arc, sin(theta) is too small to divide by accurately, and a
    // normalised linear blend is nearly identical.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    // The weights follow the arc at constant angular speed; t outside 0..1 extrapolates. With
    // theta at 90 degrees and t = 0.5 both weights are 0.7071.
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    Quat r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return r.normalized();
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    // Covers the near-equal case that angle() reports as 0, snapping to the goal and avoiding a
    // division by zero below.
    if (a == 0.0f) return to;
    // Turns the step into a fraction of the arc: 30 of 90 degrees is t = 1/3. The cap prevents
    // overshoot, while a negative maxDegrees turns away from the goal.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

// ---------------------------------------------------------------------------------------------
// Matrices

Mat4 Mat4::zero() {
    Mat4 r;
    // A default Mat4 is the identity, so the diagonal has to be cleared explicitly.
    for (auto& c : r.m)
        for (float& v : c) v = 0.0f;
    return r;
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    // The first index is the column, so the translation fills the last column.
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    const Rot3 rot = toMatrix(q);
    Mat4 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.at(row, col) = float(rot.r[row][col]);
    return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    // rotation(q) with its columns scaled, written once (every moved mesh's matrix is one).
    const Rot3 rot = toMatrix(q);
    const float scale[3] = {s.x, s.y, s.z};
    Mat4 r;
    for (int col = 0; col < 3; ++col) {
        // Scaling column col by scale[col] is the same as multiplying by a scale matrix on the
        // right, so scale acts before rotation.
        for (int row = 0; row < 3; ++row) r.m[col][row] = float(rot.r[row][col]) * scale[col];
        r.m[col][3] = 0.0f;
    }
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    r.m[3][3] = 1.0f;
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Cotangent of half the view angle: 90 degrees gives 1. The aspect is width over height, so it
    // divides only the x scale.
    const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    Mat4 r = zero();
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With near 1 and far 3 the two entries are -2 and -3: z = -1 gives -1 over w = 1, and z = -3
    // gives 3 over w = 3, so depth ends at -1 and +1. The planes must differ.
    r.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.at(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    // Copies -z into clip w, so the later divide shrinks things with distance. This is why the
    // matrix starts from zero and not from the identity, whose last entry would add 1 to w.
    r.at(3, 2) = -1.0f;
    return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    const float hw = halfHeight * aspect;
    return ortho(-hw, hw, -halfHeight, halfHeight, nearPlane, farPlane);
}

Mat4 Mat4::ortho(float left, float right, float bottom, float top, float nearPlane,
                 float farPlane) {
    Mat4 r;
    // Scale and offset together map each range onto -1..1: left 0 and right 10 give 0.2 * x - 1.
    // Opposite bounds must differ, or the divisions are by zero.
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = -2.0f / (farPlane - nearPlane);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r = zero();
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            // Row of this matrix times column of o, so the product applies o to a vector first and
            // this matrix second.
            for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[col][k];
            r.m[col][row] = s;
        }
    return r;
}

Mat4 Mat4::affineTimes(const Mat4& o) const {
    // operator* adds the same terms in the same order; the ones left out are this matrix's
    // last column times o's zeros (and o's last column's 1). The sum starts at +0 and never
    // becomes -0, so adding a zero term changes no bit. A column is made four rows at once, in
    // one vector: the same operations on each row as one at a time (the last row's sum is
    // thrown away).
    typedef float Column __attribute__((vector_size(16)));
    Column in[4];
    // Copying avoids assuming that m has the 16-byte alignment of the vector type.
    std::memcpy(in, m, sizeof in);
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        Column s = Column{0.0f, 0.0f, 0.0f, 0.0f} + in[0] * o.m[col][0];
        s += in[1] * o.m[col][1];
        s += in[2] * o.m[col][2];
        // Only o's last column ends in 1, so this matrix's translation is added there alone.
        if (col == 3) s += in[3];
        s[3] = col == 3 ? 1.0f : 0.0f;
        std::memcpy(r.m[col], &s, sizeof s);
    }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    // Projective matrices need the divide by w. A w of 0 has no finite image, so the undivided
    // coordinates are returned instead of infinities.
    if (r.w != 1.0f && r.w != 0.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    // Uses only the upper 3x3 part, so translation does not move a direction; the result is not
    // renormalised and keeps any scale.
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion on the flat column-major array (as in MESA's gluInvertMatrix).
    const float* a = data();
    // Holds the adjugate, the transposed cofactors before division by the determinant. Doubles
    // limit the loss where nearly equal products cancel.
    double inv[16];
    inv[0] = double(a[5]) * a[10] * a[15] - double(a[5]) * a[11] * a[14] -
             double(a[9]) * a[6] * a[15] + double(a[9]) * a[7] * a[14] +
             double(a[13]) * a[6] * a[11] - double(a[13]) * a[7] * a[10];
    inv[4] = -double(a[4]) * a[10] * a[15] + double(a[4]) * a[11] * a[14] +
             double(a[8]) * a[6] * a[15] - double(a[8]) * a[7] * a[14] -
             double(a[12]) * a[6] * a[11] + double(a[12]) * a[7] * a[10];
    inv[8] = double(a[4]) * a[9] * a[15] - double(a[4]) * a[11] * a[13] -
             double(a[8]) * a[5] * a[15] + double(a[8]) * a[7] * a[13] +
             double(a[12]) * a[5] * a[11] - double(a[12]) * a[7] * a[9];
    inv[12] = -double(a[4]) * a[9] * a[14] + double(a[4]) * a[10] * a[13] +
              double(a[8]) * a[5] * a[14] - double(a[8]) * a[6] * a[13] -
              double(a[12]) * a[5] * a[10] + double(a[12]) * a[6] * a[9];
    inv[1] = -double(a[1]) * a[10] * a[15] + double(a[1]) * a[11] * a[14] +
             double(a[9]) * a[2] * a[15] - double(a[9]) * a[3] * a[14] -
             double(a[13]) * a[2] * a[11] + double(a[13]) * a[3] * a[10];
    inv[5] = double(a[0]) * a[10] * a[15] - double(a[0]) * a[11] * a[14] -
             double(a[8]) * a[2] * a[15] + double(a[8]) * a[3] * a[14] +
             double(a[12]) * a[2] * a[11] - double(a[12]) * a[3] * a[10];
    inv[9] = -double(a[0]) * a[9] * a[15] + double(a[0]) * a[11] * a[13] +
             double(a[8]) * a[1] * a[15] - double(a[8]) * a[3] * a[13] -
             double(a[12]) * a[1] * a[11] + double(a[12]) * a[3] * a[9];
    inv[13] = double(a[0]) * a[9] * a[14] - double(a[0]) * a[10] * a[13] -
              double(a[8]) * a[1] * a[14] + double(a[8]) * a[2] * a[13] +
              double(a[12]) * a[1] * a[10] - double(a[12]) * a[2] * a[9];
    inv[2] = double(a[1]) * a[6] * a[15] - double(a[1]) * a[7] * a[14] -
             double(a[5]) * a[2] * a[15] + double(a[5]) * a[3] * a[14] +
             double(a[13]) * a[2] * a[7] - double(a[13]) * a[3] * a[6];
    inv[6] = -double(a[0]) * a[6] * a[15] + double(a[0]) * a[7] * a[14] +
             double(a[4]) * a[2] * a[15] - double(a[4]) * a[3] * a[14] -
             double(a[12]) * a[2] * a[7] + double(a[12]) * a[3] * a[6];
    inv[10] = double(a[0]) * a[5] * a[15] - double(a[0]) * a[7] * a[13] -
              double(a[4]) * a[1] * a[15] + double(a[4]) * a[3] * a[13] +
              double(a[12]) * a[1] * a[7] - double(a[12]) * a[3] * a[5];
    inv[14] = -double(a[0]) * a[5] * a[14] + double(a[0]) * a[6] * a[13] +
              double(a[4]) * a[1] * a[14] - double(a[4]) * a[2] * a[13] -
              double(a[12]) * a[1] * a[6] + double(a[12]) * a[2] * a[5];
    inv[3] = -double(a[1]) * a[6] * a[11] + double(a[1]) * a[7] * a[10] +
             double(a[5]) * a[2] * a[11] - double(a[5]) * a[3] * a[10] -
             double(a[9]) * a[2] * a[7] + double(a[9]) * a[3] * a[6];
    inv[7] = double(a[0]) * a[6] * a[11] - double(a[0]) * a[7] * a[10] -
             double(a[4]) * a[2] * a[11] + double(a[4]) * a[3] * a[10] +
             double(a[8]) * a[2] * a[7] - double(a[8]) * a[3] * a[6];
    inv[11] = -double(a[0]) * a[5] * a[11] + double(a[0]) * a[7] * a[9] +
              double(a[4]) * a[1] * a[11] - double(a[4]) * a[3] * a[9] -
              double(a[8]) * a[1] * a[7] + double(a[8]) * a[3] * a[5];
    inv[15] = double(a[0]) * a[5] * a[10] - double(a[0]) * a[6] * a[9] -
              double(a[4]) * a[1] * a[10] + double(a[4]) * a[2] * a[9] +
              double(a[8]) * a[1] * a[6] - double(a[8]) * a[2] * a[5];
    // Expands along the first column, reusing four cofactors already computed.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exactly zero, infinite or NaN determinant gives the zero matrix; a very small one is
    // still inverted.
    if (det == 0.0 || !std::isfinite(det)) return zero();  // singular
    const double invDet = 1.0 / det;
    Mat4 r;
    float* out = &r.m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = float(inv[i] * invDet);
    return r;
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[c][row] = m[row][c];
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    // Comparison is exact, with no tolerance: 0 equals -0, and a matrix holding a NaN does not
    // equal even itself.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            if (m[c][row] != o.m[c][row]) return false;
    return true;
}

Mat4 lerp(const Mat4& a, const Mat4& b, float t) {
    // t is not clamped, and blended rotations are generally not rotations: halfway between the
    // identity and 180 degrees about Y, the x and z diagonal entries are 0, which flattens those
    // axes.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[c][row] = a.m[c][row] + (b.m[c][row] - a.m[c][row]) * t;
    return r;
}

}  // namespace engine
