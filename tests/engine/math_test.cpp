/*
 * Pins down the conventions and edge cases of the engine's math: rotations, angle helpers, vectors
 * and matrices. Angles are in degrees, with +Y up, +Z forward and +X right. Most results are
 * compared within a tolerance because the calculations round, while exact equality is kept for
 * cases with a fixed answer, such as a zero vector. Rotations are compared as rotations and not
 * number by number, since different values can describe the same one. The tests share helpers but
 * no state, so they can run in any order.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// An absolute tolerance, suited to values around one; checks on larger numbers pass a wider one.
constexpr float kEps = 1e-4f;

void expectVecNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

// Same rotation (q and -q are the same rotation).
void expectSameRotation(Quat a, Quat b, float eps = 1e-4f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so eps is
    // not in degrees: 1e-4 lets through about 1.6 degrees and 1e-5 about 0.5. A result that has
    // lost its unit length can fail here too.
    EXPECT_NEAR(std::fabs(dot(a, b)), 1.0f, eps)
        << "a=(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") b=(" << b.x << "," << b.y
        << "," << b.z << "," << b.w << ")";
}

float wrapDiff(float a, float b) {
    // Goes around the circle: 359.99 and 0 differ by 0.01, not by 359.99.
    return std::fabs(deltaAngle(a, b));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Quaternion conventions

TEST(MathQuat, AxisAngleYTurnsForwardToRight) {
    expectVecNear(Quat::axisAngle(Vec3::up(), 90) * Vec3::forward(), Vec3::right());
    expectVecNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
}

TEST(MathQuat, EulerPositiveXPitchesForwardDown) {
    // With 30 degrees s is 0.5, so a positive pitch lowers forward to y = -0.5 and a positive yaw
    // moves it to x = 0.5.
    const float s = std::sin(30 * kDegToRad), c = std::cos(30 * kDegToRad);
    expectVecNear(Quat::euler(30, 0, 0) * Vec3::forward(), {0, -s, c});
    expectVecNear(Quat::euler(0, 30, 0) * Vec3::forward(), {s, 0, c});
    // Positive z rolls +X toward +Y.
    expectVecNear(Quat::euler(0, 0, 30) * Vec3::right(), {c, s, 0});
}

TEST(MathQuat, EulerOrderIsZThenXThenY) {
    const Vec3 e{20, 35, 50};
    // The rightmost factor acts first, so z stands last in the product.
    const Quat expected = Quat::axisAngle(Vec3::up(), e.y) * Quat::axisAngle(Vec3::right(), e.x) *
                          Quat::axisAngle(Vec3::forward(), e.z);
    expectSameRotation(Quat::euler(e), expected);
    const Vec3 v{0.3f, -1.2f, 2.0f};
    // Here the vector is turned step by step, so the order is also checked without multiplying
    // quaternions together.
    expectVecNear(Quat::euler(e) * v,
                  Quat::axisAngle(Vec3::up(), e.y) * (Quat::axisAngle(Vec3::right(), e.x) *
                                                      (Quat::axisAngle(Vec3::forward(), e.z) * v)));
}

TEST(MathQuat, EulerAnglesRoundTripTable) {
    // Besides plain angles, the rows hold x beyond 90, both poles (270 is -90), and values outside
    // 0..360.
    const std::vector<Vec3> table = {
        {0, 0, 0},       {30, 0, 0},     {0, 45, 0},      {0, 0, 60},      {10, 20, 30},
        {-10, -20, -30}, {89, 10, 20},   {-89, 200, 300}, {45, 180, 270},  {350, 359, 1},
        {120, 30, 40},   {200, 10, 10},  {90, 30, 0},     {90, 30, 40},    {-90, 30, 40},
        {270, 123, 45},  {0, 720, -360}, {60, -170, 170}, {89.9f, 45, 45}, {-45, 90, 90},
    };
    for (Vec3 e : table) {
        SCOPED_TRACE(testing::Message() << "euler(" << e.x << "," << e.y << "," << e.z << ")");
        const Quat q = Quat::euler(e);
        const Vec3 back = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles may differ while the rotation is the same: (120, 30, 40) is also (60, 210,
        // 220), with x back in range.
        expectSameRotation(Quat::euler(back), q, 1e-5f);
        // Away from the poles, with x in -90..90, the angles themselves come back (mod 360).
        const float xs = deltaAngle(0, e.x);
        if (std::fabs(xs) < 85.0f) {
            EXPECT_LT(wrapDiff(back.x, e.x), 0.01f);
            EXPECT_LT(wrapDiff(back.y, e.y), 0.01f);
            EXPECT_LT(wrapDiff(back.z, e.z), 0.01f);
        }
    }
}

TEST(MathQuat, EulerAnglesAtGimbalPolePutsRotationInY) {
    // At x = 90 the y and z turns share one axis, so only their difference counts. With z set to
    // 0, y takes it all: 30 - 40 = -10, reported as 350.
    const Vec3 back = Quat::euler(90, 30, 40).eulerAngles();
    EXPECT_LT(wrapDiff(back.x, 90), 0.01f);
    EXPECT_LT(wrapDiff(back.z, 0), 0.01f);
    expectSameRotation(Quat::euler(back), Quat::euler(90, 30, 40), 1e-5f);
}

TEST(MathQuat, EulerAnglesOfIdentityIsZero) {
    expectVecNear(Quat::identity().eulerAngles(), Vec3::zero());
    // This compares plain numbers, not angles, so -90 has to come back as exactly the 0..360 form,
    // 270.
    expectVecNear(Quat::euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(MathQuat, MultiplyComposesAndInverseUndoes) {
    const Quat a = Quat::euler(10, 70, -20), b = Quat::euler(-40, 5, 33);
    const Vec3 v{1, 2, 3};
    // In a * b the right factor acts on the vector first, as with matrices.
    expectVecNear((a * b) * v, a * (b * v));
    expectVecNear(a.inverse() * (a * v), v);
}

// ---------------------------------------------------------------------------------------------
// lookRotation

TEST(MathQuat, LookRotationPointsForwardAndKeepsUp) {
    // No direction here is straight up or down, so the up and roll checks below have one clear
    // answer. For the steep {0, -2, 1}, up.y is still about 0.45.
    const std::vector<Vec3> dirs = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -2, 1}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(testing::Message() << "dir(" << d.x << "," << d.y << "," << d.z << ")");
        const Quat q = Quat::lookRotation(d);
        EXPECT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-5f);
        expectVecNear(q * Vec3::forward(), d.normalized());
        const Vec3 up = q * Vec3::up();
        EXPECT_NEAR(dot(up, d.normalized()), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);                            // as close to world up as possible
        EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-5f);  // no roll
    }
    expectSameRotation(Quat::lookRotation(Vec3::forward()), Quat::identity());
    expectSameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0));
    expectSameRotation(Quat::lookRotation({0, -1, 1}), Quat::euler(45, 0, 0));
}

TEST(MathQuat, LookRotationCustomUp) {
    // The two directions are at right angles, so the requested up can be met exactly.
    const Quat q = Quat::lookRotation(Vec3::forward(), Vec3::right());
    expectVecNear(q * Vec3::forward(), Vec3::forward());
    expectVecNear(q * Vec3::up(), Vec3::right());
}

TEST(MathQuat, LookRotationDegenerateCases) {
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    // Both directions are parallel to up, so their cross product is zero and normalizing it
    // without care would give NaN. Only forward and unit length are checked, as up does not settle
    // the roll here.
    for (Vec3 d : {Vec3::up(), Vec3{0, -5, 0}}) {
        const Quat q = Quat::lookRotation(d, Vec3::up());
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
        EXPECT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-5f);
        expectVecNear(q * Vec3::forward(), d.normalized());
    }
    expectVecNear(Quat::lookRotation({0, 0, -1}, Vec3::zero()) * Vec3::forward(), {0, 0, -1});
}

// ---------------------------------------------------------------------------------------------
// slerp

TEST(MathQuat, SlerpEndpointsHalfwayAndClamping) {
    const Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    expectSameRotation(slerp(a, b, 0), a);
    expectSameRotation(slerp(a, b, 1), b);
    expectSameRotation(slerp(a, b, 0.5f), Quat::euler(0, 45, 0));
    expectSameRotation(slerp(a, b, -1), a);
    expectSameRotation(slerp(a, b, 2), b);
    // Without clamping, t = 2 goes on at the same rate, twice the 90 degrees, where slerp stops at
    // b.
    expectSameRotation(slerpUnclamped(a, b, 2), Quat::euler(0, 180, 0));
    EXPECT_NEAR(angle(a, slerp(a, b, 0.25f)), 22.5f, 1e-2f);
}

TEST(MathQuat, SlerpTakesShortestWay) {
    const Quat a = Quat::euler(0, 10, 0);
    const Quat b = Quat::euler(0, 350, 0);
    // The half angles of a and b are 5 and 175 degrees, so their dot product is negative, while
    // that of a and negB is positive. Using both shows that the sign does not matter: the way is
    // 20 degrees through zero, not 340.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    for (Quat target : {b, negB}) {
        const Quat mid = slerp(a, target, 0.5f);
        expectSameRotation(mid, Quat::identity());
        EXPECT_NEAR(angle(a, mid), 10.0f, 1e-2f);
    }
}

TEST(MathQuat, SlerpNearlyEqualRotationsIsStable) {
    // The usual formula divides by the sine of the angle between the two, which is almost zero
    // here and exactly zero for slerp(a, a).
    const Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 10.001f, 0);
    const Quat m = slerp(a, b, 0.5f);
    EXPECT_FALSE(std::isnan(m.w));
    EXPECT_NEAR(std::sqrt(dot(m, m)), 1.0f, 1e-6f);
    expectSameRotation(m, a);
    expectSameRotation(slerp(a, a, 0.3f), a);
}

TEST(MathQuat, AngleAndRotateTowards) {
    const Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    EXPECT_NEAR(angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(angle(a, rotateTowards(a, b, 30)), 30.0f, 1e-2f);
    // The 200 degrees allowed are more than the 90 left, so the turn ends at b and does not pass
    // it.
    expectSameRotation(rotateTowards(a, b, 200), b);
}

// ---------------------------------------------------------------------------------------------
// Scalar helpers and vectors

TEST(MathScalar, DeltaAngleWraps) {
    EXPECT_FLOAT_EQ(deltaAngle(10, 30), 20);
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(deltaAngle(0, 720 + 45), 45);
    // The plain difference is 340, so the short way is 20 degrees backwards.
    EXPECT_FLOAT_EQ(deltaAngle(-170, 170), -20);
    // A half turn is equally long both ways; the positive one is returned.
    EXPECT_FLOAT_EQ(deltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(deltaAngle(0, -90), -90);
}

TEST(MathScalar, LerpAngleGoesShortWayAndClamps) {
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);  // 0 degrees, reached going up from 350
    EXPECT_FLOAT_EQ(lerpAngle(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(lerpAngle(0, 90, 0.5f), 45);
    EXPECT_FLOAT_EQ(lerpAngle(0, 90, 2.0f), 90);
    EXPECT_FLOAT_EQ(lerpAngle(0, 90, -1.0f), 0);
}

TEST(MathScalar, RepeatAndMoveTowards) {
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    // A plain fmod would keep the sign and give -10.
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    // The length itself wraps to 0, so the upper end is not part of the range.
    EXPECT_FLOAT_EQ(repeat(5, 5), 0);
    EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3);
    // The step is given as a positive distance; the target decides the direction.
    EXPECT_FLOAT_EQ(moveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(moveTowards(9, 10, 3), 10);
    expectVecNear(moveTowards(Vec3::zero(), {10, 0, 0}, 4), {4, 0, 0});
    expectVecNear(moveTowards(Vec3::zero(), {1, 0, 0}, 4), {1, 0, 0});
}

TEST(MathVec, NormalizedOfZeroIsZero) {
    // Dividing by a length of zero would give NaN, which also fails an equality check.
    EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
    expectVecNear(Vec3{3, 0, 4}.normalized(), {0.6f, 0, 0.8f});
    EXPECT_EQ(Vec2{}.normalized(), Vec2{});
}

TEST(MathVec, SmoothDampConvergesWithoutOvershoot) {
    Vec3 pos{0, 0, 0};
    const Vec3 target{10, -5, 2};
    // smoothDamp updates this velocity on each call, so the same variable must be passed through
    // the whole motion.
    Vec3 vel{};
    const Vec3 dir = target.normalized();
    float prevAlong = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s at 60 fps, smoothTime 0.3
        pos = smoothDamp(pos, target, vel, 0.3f, 1.0f / 60.0f);
        // The motion starts at the origin, so the projection on the target's direction measures
        // progress in one number, from 0 to the target's length of about 11.36.
        const float along = dot(pos, dir);
        EXPECT_GE(along, prevAlong - 1e-5f);        // monotonic approach
        EXPECT_LE(along, target.length() + 1e-4f);  // never past the target
        prevAlong = along;
    }
    expectVecNear(pos, target, 1e-3f);
    EXPECT_LT(vel.length(), 1e-3f);
}

TEST(MathVec, SmoothDampLargeStepsDoNotOvershoot) {
    Vec3 pos{0, 0, 0}, vel{};
    for (int i = 0; i < 20; ++i) {
        // Each step of 0.5 s is five times the smoothing time, where a rough approximation of the
        // decay could jump past the target.
        pos = smoothDamp(pos, {1, 0, 0}, vel, 0.1f, 0.5f);
        EXPECT_LE(pos.x, 1.0f);
    }
    EXPECT_NEAR(pos.x, 1.0f, 1e-4f);
}

TEST(MathVec, SmoothDampRespectsMaxSpeed) {
    Vec3 pos{0, 0, 0}, vel{};
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) {
        const Vec3 before = pos;
        pos = smoothDamp(pos, {100, 0, 0}, vel, 0.5f, dt, 2.0f);
        // Measures the distance really covered: at 2 units a second a step may be about 0.033
        // long, with one percent of slack.
        EXPECT_LE((pos - before).length() / dt, 2.0f * 1.01f);
    }
}

// ---------------------------------------------------------------------------------------------
// Matrices

namespace {
void expectIdentity(const Mat4& m, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.at(r, c), r == c ? 1.0f : 0.0f, eps) << r << "," << c;
}
}  // namespace

TEST(MathMat4, InverseTimesMatrixIsIdentity) {
    const Mat4 trs = Mat4::trs({1, -2, 3}, Quat::euler(20, 40, 60), {2, 0.5f, 3});
    // Both orders are checked, so a result that works as an inverse on one side only would fail.
    expectIdentity(trs.inverse() * trs);
    expectIdentity(trs * trs.inverse());
    const Mat4 p = Mat4::perspective(60, 16.0f / 9.0f, 0.1f, 100.0f);
    // A wider tolerance, as near and far are a factor of 1000 apart and the entries differ much in
    // size.
    expectIdentity(p.inverse() * p, 1e-3f);
    Mat4 general;
    float v = 1;
    // The sine fills the matrix with no zero pattern an inverse could rely on. Each diagonal entry
    // is at least 4, while the other three in its row add up to at most 3 in size, so it can
    // surely be inverted.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) general.m[c][r] = (r == c ? 5.0f : 0.0f) + std::sin(v++);
    expectIdentity(general.inverse() * general);
    // There is no inverse here, and the zero matrix is returned in its place.
    EXPECT_EQ(Mat4::zero().inverse(), Mat4::zero());  // singular
}

TEST(MathMat4, TrsMatchesComposition) {
    const Vec3 t{1, 2, 3}, s{2, 3, 4};
    const Quat r = Quat::euler(10, 20, 30);
    const Mat4 m = Mat4::trs(t, r, s);
    // Read from the right: scale first, then rotate, then translate, which is the order of the
    // point check below.
    const Mat4 composed = Mat4::translation(t) * Mat4::rotation(r) * Mat4::scaling(s);
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) EXPECT_NEAR(m.m[c][rr], composed.m[c][rr], 1e-5f);
    const Vec3 p{0.5f, -1, 2};
    expectVecNear(m.transformPoint(p), t + r * scale(s, p));
    // A direction takes the scale and rotation but not the translation, unlike the point above.
    expectVecNear(m.transformVector(p), r * scale(s, p));
    EXPECT_EQ(m.at(0, 3), t.x);  // column-major: translation in column 3
    // at() takes row then column, while m is indexed by column then row, so this is the y of the
    // translation.
    EXPECT_EQ(m.m[3][1], t.y);
}

TEST(MathMat4, RotationMatchesQuaternion) {
    const Quat q = Quat::euler(33, -71, 12);
    const Vec3 v{1, 2, -3};
    expectVecNear(Mat4::rotation(q).transformVector(v), q * v);
}

TEST(MathMat4, PerspectiveMapsNearAndFarToClipRange) {
    const float n = 0.3f, f = 50.0f;
    const Mat4 p = Mat4::perspective(60, 1.5f, n, f);
    // OpenGL view space: the camera looks down -Z.
    const Vec4 nearPt = p * Vec4{0, 0, -n, 1};
    // The product is not yet divided by w, so the checks below do it themselves to reach the -1..1
    // range.
    const Vec4 farPt = p * Vec4{0, 0, -f, 1};
    EXPECT_NEAR(nearPt.z / nearPt.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPt.z / farPt.w, 1.0f, 1e-4f);
    // The top of the frustum at the near plane maps to y = +1.
    const float top = n * std::tan(30 * kDegToRad);
    // The 60 degrees are the full vertical angle, so half of it, 30, gives the top edge, and the
    // aspect of 1.5 widens that to the right edge. The point is the top right corner, where x and
    // y both reach 1.
    const Vec4 topPt = p * Vec4{top * 1.5f, top, -n, 1};
    EXPECT_NEAR(topPt.y / topPt.w, 1.0f, 1e-5f);
    EXPECT_NEAR(topPt.x / topPt.w, 1.0f, 1e-5f);
    // transformPoint includes the division by w; otherwise z would be -0.3 and not -1.
    expectVecNear(p.transformPoint({0, 0, -n}), {0, 0, -1});
}

TEST(MathMat4, OrthographicMapsBoxToClipCube) {
    // The arguments act as half height 5, aspect 2, near 1 and far 11, so x runs to 5 * 2 = 10 and
    // z from -1 to -11.
    const Mat4 o = Mat4::orthographic(5, 2, 1, 11);
    expectVecNear(o.transformPoint({10, 5, -1}), {1, 1, -1});
    expectVecNear(o.transformPoint({-10, -5, -11}), {-1, -1, 1});
}

TEST(MathMat4, TransposeAndLerp) {
    Mat4 a = Mat4::translation({1, 2, 3});
    // Transposing moves the translation from column 3 to row 3, so its x is found at (3, 0).
    EXPECT_EQ(a.transposed().at(3, 0), 1.0f);
    EXPECT_EQ(a.transposed().transposed(), a);
    // Each entry is blended by itself, the corner too: halfway between 0 and 1 it is 0.5, so the
    // result is no longer a plain scaling matrix.
    const Mat4 mid = lerp(Mat4::zero(), Mat4::scaling({2, 4, 6}), 0.5f);
    EXPECT_FLOAT_EQ(mid.at(0, 0), 1);
    EXPECT_FLOAT_EQ(mid.at(1, 1), 2);
    EXPECT_FLOAT_EQ(mid.at(2, 2), 3);
    EXPECT_FLOAT_EQ(mid.at(3, 3), 0.5f);
    EXPECT_FLOAT_EQ(mid.at(0, 1), 0);
}
