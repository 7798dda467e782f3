// The platform input latches pointer edges between frames: every press and release that the
// front end reports is seen by a frame, however quickly they follow one another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/headless.h"

namespace {

using engine::ScriptedInput;
using engine::Vec2;

// Events before one frame, as "d10 m20 u30": down / move / up at x (y is 0); "b" is the back
// action. What the frame must see: "P" pressed, "H" held, "R" released, "B" back, and the x.
struct Frame {
    std::string events;
    std::string seen;
    // Checked after beginFrame on each row, also on rows without events, where the pointer keeps
    // the last x it reached.
    float x;
};

// The frames of a case run in order on one input, so a row's result can depend on events queued by
// the rows before it.
struct Case {
    const char* name;
    std::vector<Frame> frames;
};

// Each d, u or m must be followed directly by a number, since std::stof throws on text without
// one; b stands alone.
void feed(ScriptedInput& in, const std::string& events) {
    size_t i = 0;
    while (i < events.size()) {
        if (events[i] == ' ') {
            ++i;
            continue;
        }
        const char kind = events[i++];
        if (kind == 'b') {
            in.pressBack();
            continue;
        }
        // The number ends at the next space or at the end of the text: in "d10 m15" the letter
        // leaves i at 1, end is 3, and the substring is "10".
        size_t end = events.find(' ', i);
        if (end == std::string::npos) end = events.size();
        const Vec2 at{std::stof(events.substr(i, end - i)), 0};
        i = end;
        if (kind == 'd') in.pointerDown(at);
        if (kind == 'u') in.pointerUp(at);
        if (kind == 'm') in.pointerMove(at);
    }
}

// Letters are added in a fixed order, so an expected text must keep it too: "PR", not "RP".
std::string seen(const ScriptedInput& in) {
    std::string s;
    if (in.pointerPressed()) s += 'P';
    if (in.pointerHeld()) s += 'H';
    if (in.pointerReleased()) s += 'R';
    if (in.backPressed()) s += 'B';
    return s;
}

TEST(LatchedInput, EveryEdgeIsSeenByAFrameWithinAndAcrossFrames) {
    const Case cases[] = {
        {"press, hold, release over three frames",
         {{"d10", "PH", 10}, {"m15", "H", 15}, {"u20", "R", 20}, {"", "", 20}}},
        {"press and release within one frame", {{"d10 u10", "PR", 10}, {"", "", 10}}},
        {"press, move and release within one frame: released where it lifted",
         {{"d10 m15 u20", "PR", 20}}},
        {"press and drag within one frame: the press where it landed, the drag next",
         {{"d10 m30", "PH", 10}, {"", "H", 30}, {"", "H", 30}}},
        {"a flick (press, drag, release) within one frame takes three frames",
         {{"d10 m60 u60", "PH", 10}, {"", "H", 60}, {"", "R", 60}, {"", "", 60}}},
        {"the release of a drag waits a frame, a jump of the release alone does not",
         {{"d10", "PH", 10},
          {"m80 u80", "H", 80},
          {"", "R", 80},
          {"d10", "PH", 10},
          {"u90", "R", 90}}},
        {"a tap's jitter stays one frame", {{"d10 m14 u18", "PR", 18}}},
        {"two taps within one frame: the second gets the next frame",
         {{"d10 u10 d50 u50", "PR", 10}, {"", "PR", 50}, {"", "", 50}}},
        {"release then press again within one frame (a held finger lifts and taps)",
         {{"d10", "PH", 10}, {"u10 d40", "R", 10}, {"", "PH", 40}, {"u40", "R", 40}}},
        {"a move after a quick tap waits, so the tap is reported where it was",
         {{"d10 u10 m99", "PR", 10}, {"", "", 99}}},
        {"a down while down and an up while up are moves",
         {{"u5", "", 5}, {"d10 d12", "PH", 12}, {"u20 u25", "R", 20}, {"", "", 25}}},
        {"the back action, one per frame, pointer untouched",
         {{"b b", "B", 360}, {"", "B", 360}, {"", "", 360}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInput in;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            feed(in, c.frames[f].events);
            in.beginFrame();
            EXPECT_EQ(seen(in), c.frames[f].seen);
            EXPECT_FLOAT_EQ(in.pointerPosition().x, c.frames[f].x);
            // The touch list agrees with the pointer.
            const bool touching = in.pointerHeld() || in.pointerReleased();
            ASSERT_EQ(in.touches().size(), touching ? 1u : 0u);
            if (touching) {
                EXPECT_EQ(in.touches()[0].pressedThisFrame, in.pointerPressed());
                EXPECT_EQ(in.touches()[0].releasedThisFrame, in.pointerReleased());
            }
        }
    }
}

TEST(LatchedInput, AFloodOfTapsNeverLeavesThePointerDown) {
    ScriptedInput in;
    for (int i = 0; i < 1000; ++i) {
        in.pointerDown({float(i), 0});
        in.pointerUp({float(i), 0});
    }
    in.pointerDown({5, 0});
    in.pointerUp({5, 0});
    int presses = 0, frames = 0;
    do {
        in.beginFrame();
        presses += in.pointerPressed();
        // Both true is a whole tap and both false is the empty last frame; a press without its
        // release would mean a tap split over two frames.
        EXPECT_EQ(in.pointerPressed(), in.pointerReleased()) << "each tap whole";
    } while ((in.pointerPressed() || in.pointerReleased()) && ++frames < 2000);
    // Far below the 1001 taps sent, so an input that keeps only part of a flood passes too.
    EXPECT_GT(presses, 10);
    EXPECT_LT(frames, 2000) << "the queue drains";
    EXPECT_FALSE(in.pointerHeld());
}

}  // namespace

namespace {

// Floods of more edges than the queue holds, of both parities, and ones that end in a press
// released soon or only once the flood has drained: afterwards nothing is held, every press
// reported had its release, a press still down when the flood ends is held, and a later tap
// counts once.
TEST(LatchedInput, AFloodOfEitherParityLosesNoReleaseAndALaterTapCountsOnce) {
    struct Flood {
        const char* what;
        const char* before;  // events ahead of the taps
        int releasedAt;      // 0: no press after the taps; else the frame that lifts it
    };
    const Flood floods[] = {
        {"taps alone", "", 0},
        {"one move before the taps", "m3", 0},
        {"an unpaired press before the taps", "d3", 0},
        {"taps, then a press released soon", "", 5},
        {"one move, taps, then a press released soon", "m3", 5},
        {"taps, then a press held past the flood", "", 1100},
        {"one move, taps, then a press held past the flood", "m3", 1100},
        {"an unpaired press, taps, then a press held past the flood", "d3", 1100},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.what);
        ScriptedInput in;
        feed(in, flood.before);
        for (int i = 0; i < 1000; ++i) {
            in.pointerDown({float(i), 0});
            in.pointerUp({float(i), 0});
        }
        if (flood.releasedAt) {
            in.pointerDown({7, 0});
            in.pointerMove({8, 0});
        }
        int presses = 0, releases = 0;
        bool held = false;
        auto frame = [&] {
            in.beginFrame();
            presses += in.pointerPressed();
            releases += in.pointerReleased();
            if (in.pointerPressed()) {
                EXPECT_FALSE(held) << "a press while held";
            }
            if (in.pointerReleased()) {
                EXPECT_TRUE(held || in.pointerPressed()) << "a lone release";
            }
            held = in.pointerHeld();
        };
        for (int f = 0; f < 1200; ++f) {
            if (flood.releasedAt && f == flood.releasedAt) {
                if (flood.releasedAt > 1000) {
                    EXPECT_TRUE(held) << "the finger still down is down in the game";
                    EXPECT_FLOAT_EQ(in.pointerPosition().x, 8);
                }
                in.pointerUp({9, 0});
            }
            frame();
        }
        EXPECT_FALSE(in.pointerHeld());
        EXPECT_EQ(presses, releases) << "every press had its release";
        EXPECT_GT(presses, 10);
        // A later tap: one press and one release, once.
        const int before = presses;
        in.pointerDown({50, 0});
        in.pointerUp({50, 0});
        for (int f = 0; f < 3; ++f) frame();
        EXPECT_EQ(presses, before + 1);
        EXPECT_EQ(releases, before + 1);
        EXPECT_FALSE(in.pointerHeld());
    }
}

}  // namespace
