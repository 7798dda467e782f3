// The game time step of a window's or page's frame: whole ticks of 1/960 s with the remainder
// carried, so a steady display's jittery frames take one step (a recording keeps them as one
// run) and the game keeps the real pace; a stall takes at most a third of a second.
#include <gtest/gtest.h>

#include <set>

#include "app/frontend.h"

namespace {

TEST(FrameStep, JitteryFramesOfASteadyDisplayTakeOneStepAndKeepThePace) {
    app::FrameStep step;
    std::set<float> steps;
    double real = 0, game = 0;
    for (int i = 0; i < 600; ++i) {
        const double frame = 1.0 / 60.0 + (i % 2 ? 0.0004 : -0.0004);
        real += frame;
        const float s = step.next(frame);
        game += s;
        steps.insert(s);
    }
    EXPECT_EQ(steps, std::set<float>{1.0f / 60.0f});
    EXPECT_NEAR(game, real, 1.0 / 960.0);

    // A 59.94 Hz display: a tick more now and then, about once a second.
    app::FrameStep ntsc;
    int odd = 0;
    for (int i = 0; i < 600; ++i)
        if (ntsc.next(1001.0 / 60000.0) != 1.0f / 60.0f) ++odd;
    EXPECT_GE(odd, 8);
    EXPECT_LE(odd, 12);
}

TEST(FrameStep, SlowAndStalledFramesAreClampedAndNoFrameIsWithoutTime) {
    app::FrameStep step;
    EXPECT_FLOAT_EQ(step.next(5.0), 1.0f / 3.0f) << "a stall does not rush the game on";
    EXPECT_FLOAT_EQ(step.next(0.1), 96.0f / 960.0f) << "the stall's excess is not carried";
    EXPECT_FLOAT_EQ(step.next(0.0), 1.0f / 960.0f);
    EXPECT_FLOAT_EQ(step.next(-1.0), 1.0f / 960.0f);
    // The two ticks given ahead are paid back.
    EXPECT_FLOAT_EQ(step.next(4.0 / 960.0), 2.0f / 960.0f);
    double game = 0;
    for (int i = 0; i < 100; ++i) game += step.next(0.0301);
    EXPECT_NEAR(game, 3.01, 1.0 / 960.0);
}

}  // namespace
