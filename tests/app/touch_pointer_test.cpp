#include "app/desktop/touch_pointer.h"

#include <gtest/gtest.h>

namespace {

using app::TouchPointer;

void expectState(const TouchPointer::State& s, bool active, bool down, engine::Vec2 at = {0, 0}) {
    EXPECT_EQ(s.active, active);
    EXPECT_EQ(s.down, down);
    if (active) {
        EXPECT_FLOAT_EQ(s.position.x, at.x);
        EXPECT_FLOAT_EQ(s.position.y, at.y);
    }
}

TEST(TouchPointer, OneFingerPressesFollowsAndReleasesWhereItLifted) {
    TouchPointer t;
    expectState(t.frame(), false, false);
    t.down(7, {0.2f, 0.8f});
    expectState(t.frame(), true, true, {0.2f, 0.8f});
    t.move(7, {0.3f, 0.7f});
    expectState(t.frame(), true, true, {0.3f, 0.7f});
    t.up(7, {0.35f, 0.65f});
    expectState(t.frame(), true, false, {0.35f, 0.65f});
    // Then the mouse may drive again.
    expectState(t.frame(), false, false);
}

TEST(TouchPointer, SecondFingerWaitsAndTakesOverAfterAReleaseFrame) {
    TouchPointer t;
    t.down(1, {0.1f, 0.9f});
    t.down(2, {0.8f, 0.2f});
    expectState(t.frame(), true, true, {0.1f, 0.9f});
    t.move(2, {0.7f, 0.3f});  // the waiting finger does not move the pointer
    expectState(t.frame(), true, true, {0.1f, 0.9f});
    t.up(1, {0.1f, 0.9f});
    // The joystick sees the first finger lift before the second one presses.
    expectState(t.frame(), true, false, {0.1f, 0.9f});
    expectState(t.frame(), true, true, {0.7f, 0.3f});
    t.up(2, {0.7f, 0.3f});
    expectState(t.frame(), true, false, {0.7f, 0.3f});
    expectState(t.frame(), false, false);
}

TEST(TouchPointer, AWaitingFingerLiftingChangesNothing) {
    TouchPointer t;
    t.down(1, {0.5f, 0.5f});
    t.down(2, {0.6f, 0.6f});
    expectState(t.frame(), true, true, {0.5f, 0.5f});
    t.up(2, {0.6f, 0.6f});
    expectState(t.frame(), true, true, {0.5f, 0.5f});
    t.up(1, {0.5f, 0.5f});
    expectState(t.frame(), true, false, {0.5f, 0.5f});
    expectState(t.frame(), false, false);
}

TEST(TouchPointer, ATapBetweenTwoFramesStillPressesForOneFrame) {
    TouchPointer t;
    t.down(3, {0.4f, 0.6f});
    t.up(3, {0.4f, 0.6f});
    expectState(t.frame(), true, true, {0.4f, 0.6f});
    expectState(t.frame(), true, false, {0.4f, 0.6f});
    expectState(t.frame(), false, false);
}

}  // namespace
