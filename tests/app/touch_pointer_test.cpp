// Fingers on a touch screen become the game's one pointer, through the latched platform input.
#include "app/desktop/touch_pointer.h"

#include <gtest/gtest.h>

#include "engine/platform/headless.h"

namespace {

using app::TouchPointer;

// Expected pointer state for one input frame. Pressed and released are one-frame edges, and both
// can be true while held is false.
struct Frame {
    bool pressed, held, released;
    engine::Vec2 at;
};

// Starts a new input frame before checking, so every call uses up one frame; touch events meant
// for that frame must be sent before the call.
void expectFrame(engine::ScriptedInput& in, const Frame& f) {
    in.beginFrame();
    EXPECT_EQ(in.pointerPressed(), f.pressed);
    EXPECT_EQ(in.pointerHeld(), f.held);
    EXPECT_EQ(in.pointerReleased(), f.released);
    EXPECT_FLOAT_EQ(in.pointerPosition().x, f.at.x);
    EXPECT_FLOAT_EQ(in.pointerPosition().y, f.at.y);
}

TEST(TouchPointer, OneFingerPressesFollowsAndReleasesWhereItLiftedInWindowPixels) {
    engine::ScriptedInput in;
    TouchPointer t(in);
    // Finger positions are multiplied by this scale per axis: (0.2, 0.8) becomes (20, 160). The
    // tests that set no scale expect positions back unchanged.
    t.setScale({100, 200});
    t.down(7, {0.2f, 0.8f});
    expectFrame(in, {true, true, false, {20, 160}});
    t.move(7, {0.3f, 0.7f});
    expectFrame(in, {false, true, false, {30, 140}});
    t.up(7, {0.35f, 0.65f});
    // Already inactive before the frame that reports the release.
    EXPECT_FALSE(t.active());  // the mouse may drive again
    expectFrame(in, {false, false, true, {35, 130}});
}

TEST(TouchPointer, SecondFingerWaitsAndTakesOverAsAPressOfItsOwn) {
    engine::ScriptedInput in;
    TouchPointer t(in);
    t.down(1, {0.1f, 0.9f});
    t.down(2, {0.8f, 0.2f});
    expectFrame(in, {true, true, false, {0.1f, 0.9f}});
    t.move(2, {0.7f, 0.3f});  // the waiting finger does not move the pointer
    expectFrame(in, {false, true, false, {0.1f, 0.9f}});
    t.up(1, {0.1f, 0.9f});
    // The joystick sees the first finger lift before the second one presses.
    expectFrame(in, {false, false, true, {0.1f, 0.9f}});
    // No touch call comes in between: the lift and the takeover press land on separate frames. The
    // press is at the waiting finger's last position, (0.7, 0.3), not at (0.8, 0.2) where it went
    // down.
    expectFrame(in, {true, true, false, {0.7f, 0.3f}});
    t.up(2, {0.7f, 0.3f});
    expectFrame(in, {false, false, true, {0.7f, 0.3f}});
    EXPECT_FALSE(t.active());
}

TEST(TouchPointer, AWaitingFingerLiftingChangesNothing) {
    engine::ScriptedInput in;
    TouchPointer t(in);
    t.down(1, {0.5f, 0.5f});
    t.down(2, {0.6f, 0.6f});
    expectFrame(in, {true, true, false, {0.5f, 0.5f}});
    t.up(2, {0.6f, 0.6f});
    expectFrame(in, {false, true, false, {0.5f, 0.5f}});
    t.up(1, {0.5f, 0.5f});
    expectFrame(in, {false, false, true, {0.5f, 0.5f}});
}

TEST(TouchPointer, ATapBetweenTwoFramesPressesAndReleasesInOneFrame) {
    engine::ScriptedInput in;
    TouchPointer t(in);
    t.down(3, {0.4f, 0.6f});
    t.up(3, {0.4f, 0.6f});
    // Both edges survive although the finger is already up when the frame begins, so held is
    // false.
    expectFrame(in, {true, false, true, {0.4f, 0.6f}});
    // The edges clear after one frame, while the position stays at the last touch.
    expectFrame(in, {false, false, false, {0.4f, 0.6f}});
}

}  // namespace
