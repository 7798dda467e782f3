// Physics ticks per frame at the fixed step, for varied frame times and time scales.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Counts physics ticks and copies the time values as they read inside a tick, since currentDelta()
// depends on the phase it is called in. fixedBeforeStart stays zero only if start() ran before the
// first fixedUpdate().
class PhysicsCounter : public Component {
  public:
    int started = 0, fixedTicks = 0, fixedBeforeStart = 0;
    float seenFixedDelta = 0, seenCurrentDelta = 0;
    void start() override { ++started; }
    void fixedUpdate() override {
        if (!started) ++fixedBeforeStart;
        ++fixedTicks;
        seenFixedDelta = world().time().fixedDeltaTime;
        seenCurrentDelta = world().time().currentDelta();
    }
};

TEST(FixedStep, TicksPerFrameFollowScaledTime) {
    struct Case {
        const char* what;
        float frame;
        int frames;
        float timeScale;
        int ticks;
    };
    // Expected ticks are the total scaled time divided by the 0.02 s step, rounded down. Ten 0.1 s
    // frames at half scale give 0.5 s, so 25 ticks; the stall gives 0.333 / 0.02 = 16.7, so 16.
    // Where the time is a whole number of steps, rounding in the float sums must not lose the last
    // tick.
    const Case cases[] = {
        {"60 fps", 1.0f / 60, 60, 1.0f, 50},
        {"30 fps", 1.0f / 30, 30, 1.0f, 50},
        {"0.1 s frame", 0.1f, 1, 1.0f, 5},
        {"exactly the step", 0.02f, 100, 1.0f, 100},
        {"half time scale", 0.1f, 10, 0.5f, 25},
        {"half time scale at 60 fps", 1.0f / 60, 120, 0.5f, 50},
        {"time scale 0", 0.1f, 50, 0.0f, 0},
        {"2 s stall capped at a third of a second", 2.0f, 1, 1.0f, 16},
        {"zero-length frame", 0.0f, 10, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so no unspent time carries over from the one before.
        World world;
        world.setTimeScale(c.timeScale);
        auto* counter = world.createObject("Body")->addComponent<PhysicsCounter>();
        int reported = 0;
        for (int i = 0; i < c.frames; ++i) {
            world.step(c.frame);
            reported += world.physicsTicksLastFrame();
        }
        EXPECT_EQ(counter->fixedTicks, c.ticks);
        EXPECT_EQ(reported, c.ticks);
        // Fixed time moves in whole steps only: after the stall it reads 16 * 0.02 = 0.32, not
        // 0.333.
        EXPECT_NEAR(world.time().fixedTime, c.ticks * 0.02, 1e-6);
        EXPECT_EQ(counter->fixedBeforeStart, 0) << "start comes before the first physics tick";
    }
}

TEST(FixedStep, SixtyFpsAlternatesBetweenNoTickAndOneTick) {
    World world;
    std::vector<int> perFrame;
    for (int i = 0; i < 60; ++i) {
        world.step(1.0f / 60);
        perFrame.push_back(world.physicsTicksLastFrame());
    }
    int sum = 0;
    for (size_t i = 0; i < perFrame.size(); ++i) {
        // Less than 0.02 s is left over from earlier frames and a frame adds 0.0167 s, so the sum
        // stays below two steps.
        EXPECT_TRUE(perFrame[i] == 0 || perFrame[i] == 1) << "frame " << i + 1;
        sum += perFrame[i];
    }
    EXPECT_EQ(perFrame[0], 0) << "the first 1/60 s is short of a step";
    EXPECT_EQ(sum, 50);
}

TEST(FixedStep, StallIsCappedByMaximumDeltaTimeAndDeltasAreReportedPerPhase) {
    World world;
    auto* counter = world.createObject("Body")->addComponent<PhysicsCounter>();
    world.step(2.0f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 2.0f) << "real time is not capped";
    EXPECT_FLOAT_EQ(counter->seenFixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(counter->seenCurrentDelta, 0.02f) << "inside a physics tick";
    // The flag is down again once step() returns, so currentDelta() goes back to the frame's
    // delta.
    EXPECT_FALSE(world.time().inFixedStep);
    EXPECT_FLOAT_EQ(world.time().currentDelta(), 1.0f / 3.0f);

    world.timeMutable().maximumDeltaTime = 0.1f;
    world.step(2.0f);
    // The capped 0.1 s plus about 0.013 s left from the first frame makes 0.113 s, which is still
    // five whole steps.
    EXPECT_EQ(world.physicsTicksLastFrame(), 5);
    world.step(-1.0f);
    EXPECT_EQ(world.physicsTicksLastFrame(), 0) << "a negative frame time counts as zero";
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.0f);
}

}  // namespace
