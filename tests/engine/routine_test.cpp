// Routines and delayed calls on the simulated clock: waits, time scale, stopping, owners that
// go away, and the order in which routines due in the same frame wake.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Runs a test's callback inside the component tick, so that a test can act in the middle of a
// world step. The callback may be left empty.
class Host : public Component {
  public:
    std::function<void(Host&)> onTick;
    void update() override {
        if (onTick) onTick(*this);
    }
};

/// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Records the frame in which the wait ended. The world and the vector are held by reference across
// the suspension, so both must outlive the routine.
Routine markAfter(World& w, float seconds, std::vector<int64_t>& frames) {
    co_await WaitSeconds{seconds};
    frames.push_back(w.time().frameCount);
}

Routine markAfterUnscaled(World& w, float seconds, std::vector<int64_t>& frames) {
    co_await WaitUnscaledSeconds{seconds};
    frames.push_back(w.time().frameCount);
}

// The tag is taken by value and so copied into the coroutine frame. Callers pass temporaries, and
// a reference would dangle once the routine first suspends.
Routine tagAfter(float seconds, std::vector<std::string>& log, std::string tag) {
    co_await WaitSeconds{seconds};
    log.push_back(tag);
}

// Has no end of its own: it runs until its owner stops it or goes away. The wait in the loop is
// what returns control to the scheduler on each pass.
Routine everyFrame(World& w, std::vector<int64_t>& frames) {
    for (;;) {
        co_await WaitSeconds{0};
        frames.push_back(w.time().frameCount);
    }
}

// The two flags tell apart how a routine ended: destroyed without resumed means it was cut off
// while waiting, both set means it ran to its end. The guard exists only once the body has
// started, which startRoutine does at once, running it up to the first wait.
Routine guarded(float seconds, bool& destroyed, bool& resumed) {
    FrameGuard guard{&destroyed};
    co_await WaitSeconds{seconds};
    resumed = true;
}

class Routines : public ::testing::Test {
  protected:
    // The returned pointer belongs to the world and is valid only until the component is
    // destroyed.
    Host* host(const std::string& name = "Host") {
        return world.createObject(name)->addComponent<Host>();
    }
    // The first step of a new world is frame 1, which is what the expected frame numbers count
    // from.
    void steps(int n, float dt) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
    World world;
};

TEST_F(Routines, WaitSecondsResumesOnTheFrameWhereScaledTimeReachesTheDelay) {
    struct Case {
        float delay, dt;
        int64_t frame;
    };
    // With delay 0.5 and dt 0.2 the clock reads 0.2, 0.4, 0.6, so the wait ends in frame 3, the
    // first at or past the delay. Zero and negative delays both end at the first frame.
    for (Case c : {Case{1.0f, 0.25f, 4}, Case{0.5f, 0.2f, 3}, Case{0.3f, 1.0f, 1},
                   Case{0.0f, 0.1f, 1}, Case{-1.0f, 0.1f, 1}}) {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delay << " dt " << c.dt);
        World w;
        Host* h = w.createObject("H")->addComponent<Host>();
        std::vector<int64_t> frames;
        h->startRoutine(markAfter(w, c.delay, frames));
        // Runs past the latest expected frame, 4, so that a routine resumed twice would add a
        // second entry.
        for (int i = 0; i < 6; ++i) w.step(c.dt);
        EXPECT_EQ(frames, std::vector<int64_t>{c.frame});
    }
}

TEST_F(Routines, AWaitNeverEndsInTheFrameItBegan) {
    Host* h = host();
    std::vector<int64_t> started, loop;
    h->onTick = [&](Host& self) {
        // Starting from inside frame 1's tick is the critical case: the routine phase of that
        // frame is still to come and must leave the new zero wait alone until frame 2. The loop
        // routine began before frame 1, so it may resume in it.
        if (self.world().time().frameCount == 1) self.startRoutine(markAfter(world, 0.0f, started));
    };
    h->startRoutine(everyFrame(world, loop));
    steps(4, 0.1f);
    EXPECT_EQ(started, std::vector<int64_t>{2});
    EXPECT_EQ(loop, (std::vector<int64_t>{1, 2, 3, 4})) << "a zero wait resumes once per frame";
}

TEST_F(Routines, TimeScaleZeroHaltsScaledWaitsButNotUnscaledOnes) {
    Host* h = host();
    std::vector<int64_t> scaled, unscaled;
    h->startRoutine(markAfter(world, 0.5f, scaled));
    h->startRoutine(markAfterUnscaled(world, 0.5f, unscaled));
    // Set after both waits have begun, so the scale acts on pending waits too. Ten frames then add
    // 1.0 unscaled seconds but no scaled ones.
    world.setTimeScale(0);
    steps(10, 0.1f);
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(unscaled, std::vector<int64_t>{5});
    world.setTimeScale(2);
    steps(3, 0.1f);
    EXPECT_EQ(scaled, std::vector<int64_t>{13}) << "0.2 scaled seconds per frame: due on the third";
}

TEST_F(Routines, WaitUntilIsCheckedOncePerFrameAfterTheFrameTicks) {
    Host* h = host();
    int checks = 0;
    bool open = false;
    std::vector<int64_t> resumedAt;
    // State comes in as parameters instead of captures: parameters are stored in the coroutine
    // frame, while captures stay in the closure object and are lost with it.
    auto waitForOpen = [](World& w, int& checks, bool& open, std::vector<int64_t>& out) -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return open;
        });
        out.push_back(w.time().frameCount);
    };
    h->startRoutine(waitForOpen(world, checks, open, resumedAt));
    EXPECT_EQ(checks, 1) << "checked once when the wait begins";
    steps(3, 0.1f);
    // One check at the start plus one in each of the three frames.
    EXPECT_EQ(checks, 4);
    h->onTick = [&](Host& self) {
        if (self.world().time().frameCount == 5) open = true;  // set by this frame's tick
    };
    steps(3, 0.1f);
    EXPECT_EQ(resumedAt, std::vector<int64_t>{5});
    // Frames 4 and 5 add a check each. Frame 6 adds none, because the routine has finished by
    // then.
    EXPECT_EQ(checks, 6);
}

TEST_F(Routines, NextFrameResumesAfterTheFrameTicksOfTheFollowingFrame) {
    Host* h = host();
    std::vector<std::string> log;
    auto nextFrame = [](World& w, std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        log.push_back("routine@" + std::to_string(w.time().frameCount));
    };
    h->onTick = [&](Host& self) {
        int64_t f = self.world().time().frameCount;
        log.push_back("tick@" + std::to_string(f));
        // The wait begins during frame 1's tick, so the following frame is 2, and its tick is
        // logged before the routine resumes.
        if (f == 1) self.startRoutine(nextFrame(world, log));
    };
    steps(3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@1", "tick@2", "routine@2", "tick@3"}));
}

TEST_F(Routines, StoppedRoutinesNeverResumeAndTheirFramesAreFreed) {
    Host* h = host();
    bool gone1 = false, resumed1 = false, gone2 = false, resumed2 = false, gone3 = false,
         resumed3 = false;
    RoutineId one = h->startRoutine(guarded(0.1f, gone1, resumed1));
    h->startRoutine(guarded(0.1f, gone2, resumed2));
    h->startRoutine(guarded(0.1f, gone3, resumed3));
    EXPECT_TRUE(h->routineRunning(one));
    h->stopRoutine(one);
    EXPECT_FALSE(h->routineRunning(one));
    // The coroutine frame is destroyed inside stopRoutine itself, not at a later step, so locals
    // held by a waiting routine are released right away.
    EXPECT_TRUE(gone1);
    h->stopRoutine(one);  // again: harmless
    h->stopAllRoutines();
    EXPECT_TRUE(gone2 && gone3);
    EXPECT_EQ(world.scheduler().activeCount(), 0u);
    // Goes well past the 0.1 s delay, so any wait still alive would have resumed.
    steps(3, 0.1f);
    EXPECT_FALSE(resumed1 || resumed2 || resumed3);
}

TEST_F(Routines, RoutineOfADestroyedComponentNeverResumes) {
    Host* h = host();
    Host* other = host("Other");
    bool gone = false, resumed = false, otherGone = false, otherResumed = false;
    h->startRoutine(guarded(0.2f, gone, resumed));
    other->startRoutine(guarded(0.2f, otherGone, otherResumed));
    world.step(0.1f);
    // Destruction is deferred to the end of the frame, so a routine due in the coming step still
    // gets its turn.
    world.destroy(h->object());
    world.step(0.1f);  // the routine is due in this frame, the owner goes at its end
    EXPECT_TRUE(resumed) << "valid until the end of the frame";
    // Destroying the component alone ends its routine at the end of the frame.
    Host* again = host("Again");
    bool againGone = false, againResumed = false;
    again->startRoutine(guarded(0.2f, againGone, againResumed));
    world.destroy(again);
    // Only 0.1 of the 0.2 seconds has passed, so the routine is ended by its owner's removal and
    // not by finishing.
    world.step(0.1f);
    EXPECT_TRUE(againGone);
    steps(5, 0.1f);
    EXPECT_FALSE(againResumed);
    EXPECT_TRUE(otherResumed) << "other owners are untouched";
}

TEST_F(Routines, DeactivatingTheObjectStopsItsRoutinesButNotItsInvokes) {
    Host* h = host();
    bool gone = false, resumed = false;
    int calls = 0;
    h->startRoutine(guarded(0.2f, gone, resumed));
    h->invoke([&] { ++calls; }, 0.2f);
    h->object()->setActive(false);
    // Checked before any step: deactivation ends the routine immediately.
    EXPECT_TRUE(gone);
    steps(3, 0.1f);
    h->object()->setActive(true);
    steps(3, 0.1f);
    EXPECT_FALSE(resumed) << "reactivating does not bring a routine back";
    // Counted after both the inactive and the active stretch, so this pins that the call is
    // neither dropped nor repeated, not in which stretch it happens.
    EXPECT_EQ(calls, 1);
}

TEST_F(Routines, RoutineThatStopsItselfEndsAtItsNextWait) {
    Host* h = host();
    RoutineId id;
    bool gone = false, afterStop = false, afterWait = false;
    auto selfStopping = [](Host& h, RoutineId& id, bool& gone, bool& afterStop,
                           bool& afterWait) -> Routine {
        FrameGuard guard{&gone};
        // Besides being a wait, this lets startRoutine return and the caller store the id before
        // the body reads it through the reference.
        co_await NextFrame{};
        // The coroutine is executing here, so its frame cannot be destroyed yet. The stop is
        // recorded, the body runs on, and the next co_await ends it.
        h.stopRoutine(id);
        afterStop = !h.routineRunning(id);
        co_await NextFrame{};
        afterWait = true;
    };
    id = h->startRoutine(selfStopping(*h, id, gone, afterStop, afterWait));
    steps(4, 0.1f);
    EXPECT_TRUE(afterStop) << "reads as stopped at once";
    EXPECT_TRUE(gone);
    EXPECT_FALSE(afterWait);
    EXPECT_EQ(world.scheduler().activeCount(), 0u);

    // The same through stopAllRoutines.
    gone = afterWait = false;
    auto stopAll = [](Host& h, bool& gone, bool& afterWait) -> Routine {
        FrameGuard guard{&gone};
        co_await NextFrame{};
        h.stopAllRoutines();
        co_await WaitSeconds{0.1f};
        afterWait = true;
    };
    h->startRoutine(stopAll(*h, gone, afterWait));
    steps(4, 0.1f);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(afterWait);
}

TEST_F(Routines, RoutineThatDestroysItsOwnObjectMidStepEndsWithIt) {
    Host* h = host();
    // A Ref turns false when its object is destroyed, while the raw pointer h may no longer be
    // used after that.
    Ref<SceneObject> ref(h->object());
    bool gone = false, afterWait = false;
    auto selfDestroying = [](Host& h, bool& gone, bool& afterWait) -> Routine {
        FrameGuard guard{&gone};
        co_await NextFrame{};
        h.world().destroy(h.object());
        // Even a zero wait lasts until the next frame, and the owner is removed at the end of this
        // one, so the routine never gets past it.
        co_await WaitSeconds{0.0f};
        afterWait = true;
    };
    h->startRoutine(selfDestroying(*h, gone, afterWait));
    steps(4, 0.1f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(afterWait);
}

TEST_F(Routines, RoutinesDueInTheSameFrameWakeInTheOrderTheyBeganWaiting) {
    // Raises the cap on the frame delta above the 1 s step used below; capped below 0.9 s, "a"
    // would not be due in that single frame.
    world.timeMutable().maximumDeltaTime = 10.0f;
    Host* h = host();
    std::vector<std::string> log;
    // Wake times 0.9, 0.1, 0.5 (and a next-frame wait): one frame of 1 s makes all of them due.
    h->startRoutine(tagAfter(0.9f, log, "a"));
    h->startRoutine(tagAfter(0.1f, log, "b"));
    h->startRoutine(tagAfter(0.5f, log, "c"));
    auto next = [](std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        log.push_back("d");
    };
    h->startRoutine(next(log));
    h->startRoutine(tagAfter(0.3f, log, "e"));
    world.step(1.0f);
    // Sorting by wake time would put "b" before "e", "c" and "a"; the start order has to win.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(Routines, RoutineStartedInAFreedSlotDuringTheRoutinePhaseWaitsForTheNextFrame) {
    Host* h = host();
    std::vector<int64_t> late;
    RoutineId victim;
    bool victimResumed = false, victimGone = false;
    auto stopper = [](Host& h, World& w, RoutineId& victim, std::vector<int64_t>& late) -> Routine {
        co_await WaitSeconds{0.1f};
        h.stopRoutine(victim);                     // frees a slot that is due this frame
        h.startRoutine(markAfter(w, 0.0f, late));  // and takes it again
    };
    h->startRoutine(stopper(*h, world, victim, late));
    // Started after the stopper, so it comes later in the wake order of frame 1 and is still
    // waiting when the stopper ends it. The stopper sees the id through its reference, assigned
    // here before the first step.
    victim = h->startRoutine(guarded(0.1f, victimGone, victimResumed));
    world.step(0.5f);
    EXPECT_TRUE(victimGone);
    EXPECT_FALSE(victimResumed);
    // A scheduler that goes by slot alone would mistake the new routine for the victim that was
    // due in this frame.
    EXPECT_TRUE(late.empty()) << "began waiting in frame 1, so it cannot end in frame 1";
    world.step(0.5f);
    EXPECT_EQ(late, std::vector<int64_t>{2});
}

TEST_F(Routines, InvokeCallsOnceAfterTheDelayAndIsCancelledWithItsOwner) {
    Host* h = host();
    Host* doomed = host("Doomed");
    std::vector<int64_t> calls;
    int doomedCalls = 0, cancelledCalls = 0;
    h->invoke([&] { ++cancelledCalls; }, 0.3f);
    // Cancels only what is pending at this point; the calls scheduled below are unaffected.
    h->cancelInvokes();
    h->invoke([&] { calls.push_back(world.time().frameCount); }, 0.5f);
    // The offset of 100 marks the second callback, so 2 followed by 102 shows that calls due
    // together run in the order they were scheduled.
    h->invoke([&] { calls.push_back(100 + world.time().frameCount); }, 0.5f);
    doomed->invoke([&] { ++doomedCalls; }, 0.5f);
    // The object goes at the end of frame 1, while its call would be due at 0.5 s in frame 2.
    world.destroy(doomed->object());
    h->onTick = [&](Host& self) {
        if (self.world().time().frameCount == 3)
            self.invoke([&] { calls.push_back(world.time().frameCount); }, 0);
    };
    steps(6, 0.25f);
    EXPECT_EQ(calls, (std::vector<int64_t>{2, 102, 4}))
        << "due at 0.5 s (frame 2); a zero delay waits a frame";
    EXPECT_EQ(doomedCalls, 0);
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(world.scheduler().pendingInvokes(), 0u);
}

TEST_F(Routines, InvokeCancelledByAnEarlierCallOfTheSameFrameDoesNotRun) {
    Host* h = host();
    int second = 0;
    // Both calls are due in the same step, so the cancellation arrives while that step's due calls
    // are being run, and has to reach those not yet started.
    h->invoke([&] { h->cancelInvokes(); }, 0.1f);
    h->invoke([&] { ++second; }, 0.1f);
    world.step(0.5f);
    EXPECT_EQ(second, 0);
}

TEST_F(Routines, StaleWaitsOfStoppedRoutinesDoNotDisturbLaterOnes) {
    Host* h = host();
    bool gone = false, resumed = false;
    // Each routine is stopped 100 simulated seconds before its wake time, so a wait entry left
    // behind by it would outlive it. Later routines must neither be matched to such an entry nor
    // be held up by it.
    for (int i = 0; i < 5000; ++i) h->stopRoutine(h->startRoutine(guarded(100.0f, gone, resumed)));
    std::vector<int64_t> frames;
    h->startRoutine(markAfter(world, 0.1f, frames));
    world.step(0.1f);
    EXPECT_EQ(frames, std::vector<int64_t>{1});
    // The last routine has finished and the stopped ones do not count as active.
    EXPECT_EQ(world.scheduler().activeCount(), 0u);
}

}  // namespace
