// Utility's number, colour, curve and turning functions, and TimeManager's clock control.
#include "frame/utility.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "frame/time_manager.h"
#include "frame_test_world.h"

namespace {

using namespace engine;
using frame::Utility;

TEST(AbbreviateNumber, FormatsAsTheTableSays) {
    // Below 1000 the short 32-bit form is printed: 999.9f gives 999.9, not 999.900024. With a
    // suffix, the quotient is printed in double precision, so 1234.5678f / 1000 shows the float's
    // rounding error in its last digits. The sign does not affect the choice of suffix.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {999.0f, "999"},
        {999.9f, "999.9"},
        {-999.9f, "-999.9"},
        {1000.0f, "1K"},
        {1500.0f, "1.5K"},
        {-1500.0f, "-1.5K"},
        {999999.0f, "999.999K"},
        {1000000.0f, "1M"},
        {2500000.0f, "2.5M"},
        {12345678.0f, "12.345678M"},
        {1e9f, "1B"},
        // 10^12, 10^15 and 10^18 are not 32-bit values: the nearest ones fall below them.
        {1e12f, "999.999995904B"},
        {1e15f, "999.999986991104T"},
        {1e18f, "999.999984306749QD"},
        {1099511627776.0f, "1.099511627776T"},  // 2^40
        // The exact 32-bit value shows, up to 15 significant digits.
        {1234.5678f, "1.23456774902344K"},
        // No suffix past QT: the quotient grows beyond 1000.
        {2e21f, "2000.00004008175QT"},
        {0.1f, "0.1"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(Utility::AbbreviateNumber(in), out) << in;
    EXPECT_EQ(Utility::AbbreviateNumber(std::nanf("")), "NaN");
    // Matches the six suffixes in the expected texts above: K, M, B, T, QD and QT.
    EXPECT_EQ(Utility::abbrevations.size(), 6u);
}

// The decimal separator is '.', whatever numeric locale the process runs under. A locale whose
// separator is ',' is compiled into a temporary folder for the check.
TEST(AbbreviateNumber, KeepsThePointUnderACommaLocale) {
    frametest::TempDir dir;
    const auto source = dir.path / "comma";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before localedef reads it.
    std::ofstream(source) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                             "grouping 3;3\nEND LC_NUMERIC\n";
    // The source defines nothing but LC_NUMERIC; -c makes localedef write its output in spite of
    // warnings.
    const std::string build = "localedef -c -i '" + source.string() + "' -f UTF-8 '" +
                              (dir.path / "xx_XX.UTF-8").string() + "' >/dev/null 2>&1";
    // The exit code is not used: whether setlocale accepts the result decides if the check can be
    // made.
    [[maybe_unused]] const int rc = std::system(build.c_str());
    const char* oldPath = std::getenv("LOCPATH");
    // Copied, because the pointer from getenv may no longer be valid after setenv. The name
    // returned by setlocale is copied for the same reason, as the next setlocale call may
    // overwrite it.
    const std::string savedPath = oldPath ? oldPath : "";
    const std::string savedLocale = std::setlocale(LC_NUMERIC, nullptr);
    // LOCPATH makes the C library look for compiled locales in the temporary folder.
    setenv("LOCPATH", dir.path.c_str(), 1);
    const bool switched = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr;
    // Both texts are made under the comma locale but checked after the old state is back, so
    // neither a failure nor the skip leaves the changed locale to later tests.
    const std::string k = Utility::AbbreviateNumber(1500.0f);
    const std::string plain = Utility::AbbreviateNumber(999.9f);
    std::setlocale(LC_NUMERIC, savedLocale.c_str());
    // A variable that was unset has to be unset again; setting it to an empty string would be a
    // different state.
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    // GTEST_SKIP returns from the test, so it has to come after the restoring steps.
    if (!switched) GTEST_SKIP() << "no comma locale could be made here";
    EXPECT_EQ(k, "1.5K");
    EXPECT_EQ(plain, "999.9");
}

TEST(NumberHelpers, RemapConvertAngleAndColours) {
    EXPECT_FLOAT_EQ(Utility::Remap(5, {0, 10}, {100, 200}), 150.0f);
    // The result is not clamped: 15 lies 1.5 ranges along 0..10, which gives 100 + 1.5 x 100 =
    // 250.
    EXPECT_FLOAT_EQ(Utility::Remap(15, {0, 10}, {100, 200}), 250.0f);
    EXPECT_FLOAT_EQ(Utility::Remap(0.5f, {1, 0}, {0, 10}), 5.0f);  // a falling range

    // Angles above 180 come down by a full turn, 270 - 360 = -90, while 180 itself stays positive.
    EXPECT_FLOAT_EQ(Utility::ConvertAngle(270), -90.0f);
    EXPECT_FLOAT_EQ(Utility::ConvertAngle(180), 180.0f);
    EXPECT_FLOAT_EQ(Utility::ConvertAngle(-30), -30.0f);
    EXPECT_FLOAT_EQ(Utility::ConvertAngle(360), 0.0f);

    // The intensity is a power of two: 1 doubles the channels (0.5 to 1, 0.25 to 0.5) and -1
    // halves them. Alpha is not scaled and comes out as 1 whatever it was.
    EXPECT_EQ(Utility::ConvertHDRColor(1, {0.5f, 0.25f, 0, 0.3f}), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(Utility::ConvertHDRColor(-1, {1, 1, 1, 0}), (Color{0.5f, 0.5f, 0.5f, 1}));
    // Each channel is the mean over the list, alpha included: (1 + 0) / 2 = 0.5.
    EXPECT_EQ(Utility::CombineColors({{1, 0, 0, 1}, {0, 1, 0, 0}}), (Color{0.5f, 0.5f, 0, 0.5f}));
}

// The count is one of segments, so 2 gives three points, at t = 0, 0.5 and 1. A count of 0 gives
// the start alone, and a negative one gives no points.
TEST(Curves, LinearPointsIncludeBothEnds) {
    const auto points = Utility::CalculateLinearCurve(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(points[1], (Vec3{5, 0, 0}));
    EXPECT_EQ(points[2], (Vec3{10, 0, 0}));
    EXPECT_TRUE(Utility::CalculateLinearCurve(Vec3{}, Vec3{1, 1, 1}, -1).empty());
    const auto single = Utility::CalculateLinearCurve(Vec3{1, 2, 3}, Vec3{9, 9, 9}, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], (Vec3{1, 2, 3}));
}

TEST(Curves, BezierArcsRiseAboveTheEndAndBendTowardXZero) {
    World world;
    SceneObject* end = world.createObject("Target");
    end->setPosition({10, 2, 8});
    const Vec3 start{4, 0, 0};

    const auto quad = Utility::CalculateBeziarCurve(start, end);
    // The default is 30 segments, hence 31 points, and index 15 is exactly t = 0.5.
    ASSERT_EQ(quad.size(), 31u);
    EXPECT_EQ(quad.front(), start);
    EXPECT_NEAR(distance(quad.back(), end->position()), 0.0f, 1e-4f);
    // Half-way: 0.25 start + 0.5 mid + 0.25 end, with mid = (0, 2 + 30, 4).
    const Vec3 half = quad[15];
    // The middle control point has x = 0, so it adds nothing: 1 + 2.5 = 3.5, where a straight line
    // would pass through 7.
    EXPECT_NEAR(half.x, 0.25f * 4 + 0.25f * 10, 1e-4f);
    EXPECT_NEAR(half.y, 0.5f * 32 + 0.25f * 2, 1e-4f);
    EXPECT_NEAR(half.z, 0.5f * 4 + 0.25f * 8, 1e-4f);

    const auto cubic = Utility::CalculateCubicBeziarCurve(start, end, 2, 10);
    ASSERT_EQ(cubic.size(), 3u);
    // t = 0.5: 1/8 start + 3/8 (0, 12, 0) + 3/8 (0, 12, 8) + 1/8 end.
    EXPECT_NEAR(cubic[1].x, 0.125f * 4 + 0.125f * 10, 1e-4f);
    // The two control points weigh 3/8 each and share the height 2 + 10 = 12, so y = 9 + 0.25 =
    // 9.25.
    EXPECT_NEAR(cubic[1].y, 0.75f * 12 + 0.125f * 2, 1e-4f);
    EXPECT_NEAR(cubic[1].z, 0.375f * 8 + 0.125f * 8, 1e-4f);

    EXPECT_EQ(Utility::CalculateLinearCurve(start, end, 4).back(), end->position());
    // A null target yields an empty list, so callers must not take front() or back() unchecked.
    EXPECT_TRUE(Utility::CalculateBeziarCurve(start, nullptr).empty());
}

struct TurnWorld {
    // Must stay the first member: the initialisers of the two objects use it, and members are
    // initialised in the order of their declaration.
    World world;
    SceneObject* self = world.createObject("Self");
    SceneObject* other = world.createObject("Other");
    TurnWorld() { world.step(0.25f); }  // deltaTime 0.25 for the turning steps
};

// With axis Y the height is ignored, so a target straight above leaves a zero vector, which has no
// facing. The blend factor would be 0.25 x 100 = 25, enough to land on any goal at once, so an
// unchanged rotation shows that nothing was applied.
TEST(Turning, LookAtAZeroDirectionKeepsTheOrientation) {
    TurnWorld t;
    t.self->setRotation(Quat::euler(0, 30, 0));
    const Quat start = t.self->rotation();
    t.other->setPosition({0, 5, 0});  // straight above
    Utility::LookAt(t.self, t.other, Vec3{}, 100.0f, Utility::Axis::Y);
    EXPECT_EQ(t.self->rotation(), start);
    Utility::LookAt(t.self, Vec3{0, 5, 0}, 100.0f, Utility::Axis::Y);
    EXPECT_EQ(t.self->rotation(), start);
}

TEST(Turning, LookAtBlendsByFrameTimeTimesSpeed) {
    TurnWorld t;
    // k = 0.25 x 2 = 0.5: half-way from facing +Z to facing +X (ignoring the height).
    Utility::LookAt(t.self, Vec3{10, 50, 0}, 2.0f, Utility::Axis::Y);
    EXPECT_NEAR(t.self->eulerAngles().y, 45.0f, 1e-3f);
    // k >= 1 lands on the goal: the other object's facing plus the offset.
    t.self->setRotation(Quat::identity());
    t.other->setRotation(Quat::euler(0, 90, 0));
    // k = 0.25 x 4 = 1, so the turn is complete: 90 + 10 = 100 degrees.
    Utility::FollowRotation(t.self, t.other, Vec3{0, 10, 0}, 4.0f);
    EXPECT_NEAR(t.self->eulerAngles().y, 100.0f, 1e-3f);
    Utility::LookAt(t.self, Quat::euler(0, 20, 0), 4.0f);
    EXPECT_NEAR(t.self->eulerAngles().y, 20.0f, 1e-3f);
}

TEST(Turning, ObjectRotatorSpinsTheChosenAxisAndAddsTheOffsetEachCall) {
    TurnWorld t;
    Utility::ObjectRotator(t.self, 40.0f, Utility::Axis::Y);  // +10 degrees
    EXPECT_NEAR(t.self->localEulerAngles().y, 10.0f, 1e-3f);

    t.self->setLocalRotation(Quat::identity());
    // The offset is added on top of the spin: x = 0 + 15, y = 0 + 5 + 10 = 15. It is not a fixed
    // pose, so repeated calls keep adding it.
    Utility::ObjectRotator(t.self, 40.0f, Utility::Axis::Y, Vec3{15, 5, 0});
    EXPECT_NEAR(t.self->localEulerAngles().x, 15.0f, 1e-3f);
    EXPECT_NEAR(t.self->localEulerAngles().y, 15.0f, 1e-3f);
    Utility::ObjectRotator(t.self, 40.0f, Utility::Axis::Y, Vec3{15, 5, 0});
    EXPECT_NEAR(t.self->localEulerAngles().y, 30.0f, 1e-3f);  // 5 + (15 + 10)

    Utility::ObjectRotator(t.self, 40.0f, Utility::Axis(7));  // not an axis: nothing
    EXPECT_NEAR(t.self->localEulerAngles().y, 30.0f, 1e-3f);
}

TEST(Turning, FollowAnchoredPositionKeepsTheMarkerAtTheBarsEnd) {
    World world;
    auto* bar = world.createObject("Bar")->addComponent<ui::RectTransform>();
    auto* edge = world.createObject("Edge")->addComponent<ui::RectTransform>();
    edge->anchoredPosition = {3, 7};
    // Before any layout the bar's rectangle is empty: the marker sits at -margin.
    Utility::FollowAnchoredPosition(edge, 0.5f, bar, 2.0f, Utility::Axis::X);
    // Only the coordinate of the chosen axis is written; y keeps its 7.
    EXPECT_EQ(edge->anchoredPosition, (Vec2{-2, 7}));
    // An anchored position has no z, so this axis changes nothing.
    Utility::FollowAnchoredPosition(edge, 0.5f, bar, 2.0f, Utility::Axis::Z);
    EXPECT_EQ(edge->anchoredPosition, (Vec2{-2, 7}));
}

TEST(TimeManager, SetTimeWaitsInScaledTimeSoAStoppedClockHoldsIt) {
    World world;
    auto* clock = world.createObject("TimeManager")->addComponent<frame::TimeManager>();
    EXPECT_EQ(frame::TimeManager::Instance(), clock);
    clock->StopTime();
    EXPECT_EQ(world.timeScale(), 0.0f);
    // The arguments are the wait in seconds, then the time scale to set. The wait starts while the
    // clock is stopped and stays pending until StartTime lets scaled time run again.
    clock->SetTime(2.0f, 0.5f);
    for (int i = 0; i < 600; ++i) world.step(frametest::kFrame);  // ten real seconds
    EXPECT_EQ(world.timeScale(), 0.0f);

    clock->StartTime();
    EXPECT_EQ(world.timeScale(), 1.0f);
    // 110 frames are about 1.83 s, short of the 2 s wait; the 20 after them bring it to about 2.17
    // s, past it.
    for (int i = 0; i < 110; ++i) world.step(frametest::kFrame);
    EXPECT_EQ(world.timeScale(), 1.0f);
    for (int i = 0; i < 20; ++i) world.step(frametest::kFrame);
    EXPECT_EQ(world.timeScale(), 0.5f);
}

// The wait of 0.1 s is about 6 frames, so 30 frames would be ample for the change to 0.25. The
// scale stays at 1 because the destroyed component takes its pending change with it.
TEST(TimeManager, APendingChangeEndsWithTheComponent) {
    World world;
    SceneObject* o = world.createObject("TimeManager");
    auto* clock = o->addComponent<frame::TimeManager>();
    clock->SetTime(0.1f, 0.25f);
    world.destroy(o);
    for (int i = 0; i < 30; ++i) world.step(frametest::kFrame);
    EXPECT_EQ(world.timeScale(), 1.0f);
}

}  // namespace
