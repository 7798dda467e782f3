/*
 * Checks easing curves, tweens and sequences by stepping a simulated world and comparing the
 * animated values with hand-computed ones. Ease curves are called directly as functions, while the
 * fixture tests start tweens through a TweenSystem and let World::step advance them. Unless a test
 * passes another step, progress is the number of steps times 0.1 s over the duration, passed
 * through the ease. Setters and callbacks often capture test locals by reference, so the world
 * must not be stepped once those locals are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/engine_types.h"
#include "engine/tween/tween_system.h"

using namespace engine;

namespace {

// At this step a tween of 1 s takes ten frames, which is the basis for the step counts below.
constexpr float kDt = 0.1f;

void expectVecNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

// Gives each test its own World with one TweenSystem registered in it. The world must be declared
// before the reference, because members are initialised in declaration order and the constructor
// obtains the system from the world.
class TweenTest : public ::testing::Test {
  protected:
    TweenTest() : tweens(*world.addSystem<TweenSystem>(world)) {}
    void steps(int n, float dt = kDt) {
        for (int k = 0; k < n; ++k) world.step(dt);
    }

    World world;
    TweenSystem& tweens;
};

// --- eases -------------------------------------------------------------------------------------

TEST(TweenEase, KnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and Unset must give the same, which makes OutQuad
    // the default. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125. OutBounce first touches the end
    // value at 1 / 2.75 and would then bounce back from it.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},   {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(evaluateEase(c.ease, c.t, kDefaultOvershoot), c.expected, 1e-5f)
            << easeName(c.ease) << " at " << c.t;
}

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the numeric values from 0 up to InOutBounce, so an ease added after that enumerator
    // would not be covered until the bound is changed.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(easeName(Ease(e)));
        EXPECT_NEAR(evaluateEase(Ease(e), 0.0f, kDefaultOvershoot), 0.0f, 1e-5f);
        EXPECT_NEAR(evaluateEase(Ease(e), 1.0f, kDefaultOvershoot), 1.0f, 1e-5f);
        // Out of range progress is clamped.
        EXPECT_NEAR(evaluateEase(Ease(e), 2.0f, kDefaultOvershoot), 1.0f, 1e-5f);
    }
}

TEST(TweenEase, BackOvershoots) {
    // InBack dips below zero near the start, OutBack passes one near the end, and InOutBack does
    // both. Code that receives an eased value must therefore accept results outside 0 to 1.
    EXPECT_LT(evaluateEase(Ease::InBack, 0.2f, kDefaultOvershoot), 0.0f);
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.6f, kDefaultOvershoot), 1.0f);
    EXPECT_LT(evaluateEase(Ease::InOutBack, 0.1f, kDefaultOvershoot), 0.0f);
    EXPECT_GT(evaluateEase(Ease::InOutBack, 0.9f, kDefaultOvershoot), 1.0f);
    // A larger overshoot goes further; none is a plain cubic.
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.6f, 3.0f), evaluateEase(Ease::OutBack, 0.6f, 1.0f));
    // With no overshoot the curve is t cubed: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_NEAR(evaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
}

TEST(TweenEase, RegisteredAsContentEnumeration) {
    registerEngineTypes();
    const EnumInfo* info = Registry::get().findEnum(typeid(Ease));
    // Asserts instead of expecting, because the lines below dereference the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Ease");
    auto valueOf = [&](const std::string& name) -> int64_t {
        for (auto& [n, v] : info->values)
            if (n == name) return v;
        return -1;
    };
    EXPECT_EQ(valueOf("Linear"), int64_t(Ease::Linear));
    EXPECT_EQ(valueOf("OutQuad"), int64_t(Ease::OutQuad));
    EXPECT_EQ(valueOf("InOutBack"), int64_t(Ease::InOutBack));
    EXPECT_EQ(valueOf("OutBounce"), int64_t(Ease::OutBounce));
}

// --- timing ------------------------------------------------------------------------------------

TEST_F(TweenTest, FloatTweenFollowsTheSimulatedClock) {
    float value = 2;
    bool done = false;
    // Ten units in one second: five steps give 2 + 10 * 0.5 = 7. The tenth step writes the end
    // value, calls onComplete and drops the tween from the active count, all within the same
    // frame.
    tweens.to([&] { return value; }, [&](float v) { value = v; }, 12.0f, 1.0f)
        .setEase(Ease::Linear)
        .onComplete([&] { done = true; });
    steps(5);
    EXPECT_NEAR(value, 7.0f, 1e-4f);
    steps(4);
    EXPECT_FALSE(done);
    steps(1);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(value, 12.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TweenStartedDuringAFrameStartsCountingNextFrame) {
    // A component starting a tween in its frame tick, as game code does.
    struct Starter : Component {
        float* value = nullptr;
        bool started = false;
        void update() override {
            if (started) return;
            started = true;
            // The lambdas copy the float pointer instead of capturing the component, so the
            // running tween does not depend on the Starter staying alive.
            TweenSystem::of(world())
                ->to([v = value] { return *v; }, [v = value](float x) { *v = x; }, 1.0f, 0.5f)
                .setEase(Ease::Linear);
        }
    };
    float value = 0;
    world.createObject("starter")->addComponent<Starter>()->value = &value;
    world.step(kDt);  // starts the tween
    EXPECT_EQ(value, 0.0f);
    // The first counted frame gives 0.1 / 0.5 = 0.2. Had the starting frame counted as well, the
    // value would already be 0.4 here.
    world.step(kDt);
    EXPECT_NEAR(value, 0.2f, 1e-5f);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItBegins) {
    SceneObject* o = world.createObject("o");
    // The 0.5 s delay uses up five frames. The start is read only then, so five more frames give 2
    // + (10 - 2) * 0.5 = 6, and the tween ends 1.5 s after it was created.
    auto t = tweens.move(o, {10, 0, 0}, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
    steps(3);
    // Moved during the delay: the tween starts from where the object is when it begins.
    o->setPosition({2, 0, 0});
    steps(2);
    EXPECT_NEAR(o->position().x, 2.0f, 1e-5f);
    steps(5);
    EXPECT_NEAR(o->position().x, 6.0f, 1e-4f);
    steps(5);
    EXPECT_FALSE(t.isActive());
    EXPECT_FLOAT_EQ(o->position().x, 10.0f);
}

TEST_F(TweenTest, TimeScaleZeroHaltsEverything) {
    SceneObject* o = world.createObject("o");
    float value = 0;
    int calls = 0;
    tweens.move(o, {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    // A zero-length tween still needs a frame of running time to end. Together with the sequence's
    // callback at 0.1 s it accounts for the two calls expected after two steps.
    tweens.fromTo(0.0f, 1.0f, 0.0f, [&](float v) { value = v; }).onComplete([&] { ++calls; });
    auto seq = tweens.sequence().interval(0.1f).callback([&] { ++calls; });
    steps(2);
    const float x = o->position().x;
    ASSERT_GT(x, 0.0f);
    ASSERT_EQ(calls, 2);
    world.setTimeScale(0);
    // Started while time is stopped, so it stays pending through the 20 steps and supplies the
    // third call once the scale is back to 1.
    tweens.fromTo(0.0f, 1.0f, 0.0f, [&](float v) { value = v; }).onComplete([&] { ++calls; });
    steps(20);
    EXPECT_EQ(o->position().x, x);
    EXPECT_EQ(calls, 2);  // not even a zero-length tween ends
    world.setTimeScale(1);
    // Two steps before the halt and eight after it make up the full second, which shows that
    // halted frames add nothing to the elapsed time.
    steps(8);
    EXPECT_FLOAT_EQ(o->position().x, 10.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(seq.isActive());
}

TEST_F(TweenTest, TweensUpdateInStartOrder) {
    std::string order;
    float a = 0, b = 0, c = 0;
    // The tween on b is started first on purpose: the expected order follows the order of the
    // calls, not the names or the declarations. Each setter runs once per frame, so two steps give
    // the pattern twice.
    tweens.to([&] { return b; }, [&](float v) { b = v, order += 'b'; }, 1.0f, 1.0f);
    tweens.to([&] { return a; }, [&](float v) { a = v, order += 'a'; }, 1.0f, 1.0f);
    tweens.to([&] { return c; }, [&](float v) { c = v, order += 'c'; }, 1.0f, 1.0f);
    steps(2);
    EXPECT_EQ(order, "bacbac");
}

TEST_F(TweenTest, SpeedBasedDurationComesFromDistance) {
    SceneObject* o = world.createObject("o");
    o->setPosition({1, 0, 0});
    bool done = false;
    // 4 units at 2 units per second: 2 s.
    tweens.move(o, {1, 4, 0}, 2.0f).setSpeedBased().setEase(Ease::Linear).onComplete([&] {
        done = true;
    });
    // One second at 2 units per second covers half of the 4 units. If the 2.0 were taken as a
    // plain duration the position would be the same, so the distance is made different from the
    // speed squared only by the checks on the end time.
    steps(10);
    expectVecNear(o->position(), {1, 2, 0});
    steps(9);
    EXPECT_FALSE(done);
    steps(1);
    EXPECT_TRUE(done);
    expectVecNear(o->position(), {1, 4, 0});
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    float restart = 0, yoyo = 0;
    int done = 0;
    tweens.fromTo(0.0f, 1.0f, 1.0f, [&](float v) { restart = v; })
        .setEase(Ease::Linear)
        .setLoops(2);
    tweens.fromTo(0.0f, 1.0f, 1.0f, [&](float v) { yoyo = v; })
        .setEase(Ease::Linear)
        .setLoops(2, LoopType::Yoyo)
        .onComplete([&] { ++done; });
    // After 1.3 s both tweens are 0.3 into their second pass. Restart begins again from 0 and
    // shows 0.3, while Yoyo runs backwards and shows 1 - 0.3 = 0.7.
    steps(13);
    EXPECT_NEAR(restart, 0.3f, 1e-4f);
    EXPECT_NEAR(yoyo, 0.7f, 1e-4f);
    steps(7);
    EXPECT_FLOAT_EQ(restart, 1.0f);
    EXPECT_FLOAT_EQ(yoyo, 0.0f);  // two yoyo passes end back at the start
    // Completion is reported once after the last pass, not once per pass.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    SceneObject* o = world.createObject("o");
    o->setLocalScale({2, 2, 2});
    // The vector is added to the scale the object has when the tween begins: {2, 2, 2} + {1, 0,
    // -1} = {3, 2, 1}.
    tweens.scale(o, Vec3{1, 0, -1}, 0.5f).setRelative();
    steps(5);
    expectVecNear(o->localScale(), {3, 2, 1});
}

// --- transforms --------------------------------------------------------------------------------

TEST_F(TweenTest, MoveAndLocalMoveOfAChild) {
    SceneObject* parent = world.createObject("parent");
    parent->setPosition({10, 0, 0});
    SceneObject* a = world.createObject("a", parent);
    SceneObject* b = world.createObject("b", parent);
    // The same target means different places: move() aims at a world position, so the child leaves
    // its parent's x of 10, while localMove() is relative to the parent and ends at world x 10.
    tweens.move(a, {0, 4, 0}, 0.4f);
    tweens.localMove(b, {0, 4, 0}, 0.4f);
    steps(4);
    expectVecNear(a->position(), {0, 4, 0});
    expectVecNear(b->position(), {10, 4, 0});
}

TEST_F(TweenTest, RotationGoesTheShortestWay) {
    SceneObject* o = world.createObject("o");
    o->setEulerAngles({0, 350, 0});
    std::vector<float> seen;
    // From 350 to 10 the short way is 20 degrees, the long way 340. Comparing the plain numbers
    // would pick the long one.
    tweens.rotate(o, {0, 10, 0}, 1.0f).setEase(Ease::Linear);
    for (int k = 0; k < 10; ++k) {
        world.step(kDt);
        seen.push_back(o->eulerAngles().y);
    }
    // +2 degrees a frame through 360, never back through 180.
    for (size_t k = 0; k < seen.size(); ++k)
        EXPECT_NEAR(deltaAngle(350.0f + 2.0f * float(k + 1), seen[k]), 0.0f, 1e-2f) << k;
    // deltaAngle measures the difference around the circle, so the check holds whether the angle
    // is reported as 10 or as 370.
    EXPECT_NEAR(deltaAngle(o->eulerAngles().y, 10.0f), 0.0f, 1e-3f);
}

TEST_F(TweenTest, LocalRotateUnderARotatedParent) {
    SceneObject* parent = world.createObject("parent");
    parent->setEulerAngles({0, 90, 0});
    SceneObject* o = world.createObject("o", parent);
    // The target is relative to the parent, so the parent's 90 degree turn must not show up in the
    // local angles.
    tweens.localRotate(o, {0, 0, 30}, 0.2f);
    steps(2);
    expectVecNear(o->localEulerAngles(), {0, 0, 30}, 1e-2f);
}

TEST_F(TweenTest, ShakeRotationSwingsAndSettlesBackWithFadeOut) {
    SceneObject* o = world.createObject("o");
    const Vec3 start{0, 40, 0};
    o->setLocalEulerAngles(start);
    // Swings are measured as the angle between two rotations, which avoids comparing Euler angles
    // that can wrap or be written in several ways.
    const Quat rest = o->localRotation();
    bool done = false;
    tweens.shakeRotation(o, 2.0f, {0, 0, 30}, 10, 90, true).onComplete([&] { done = true; });
    float early = 0, late = 0;
    for (int k = 0; k < 20; ++k) {
        world.step(kDt / 2);  // 0.05 s frames: halfway through the 0.1 s swings
        early = std::max(early, angle(o->localRotation(), rest));
    }
    for (int k = 0; k < 18; ++k) world.step(kDt);
    for (int k = 0; k < 2; ++k) {
        world.step(kDt / 2);
        late = std::max(late, angle(o->localRotation(), rest));
    }
    EXPECT_GT(early, 5.0f);
    EXPECT_LE(early, 30.0f + 1e-2f);
    EXPECT_LT(late, 3.5f);  // the last swings are a tenth of the strength or less
    world.step(kDt);
    EXPECT_TRUE(done);
    EXPECT_LT(angle(o->localRotation(), rest), 1e-2f);
}

TEST_F(TweenTest, ShakeWithoutRandomnessSwingsStraightAtFullStrength) {
    // vibrato 4 means four swings whatever the duration: four points, then back to rest.
    for (float duration : {1.0f, 0.3f}) {
        SceneObject* o = world.createObject("o");
        // With randomness 0 the swings stay on the strength axis, and without fade-out they keep
        // the full 2 units.
        tweens.shakePosition(o, duration, {2, 0, 0}, 4, 0, false);
        std::vector<float> xs;
        for (int k = 0; k < 5; ++k) {
            // Four swings and the return make five equal parts, so a frame of a fifth of the
            // duration lands exactly on each turning point. Any other step would sample between
            // the points and read smaller values.
            world.step(duration / 5);
            xs.push_back(o->localPosition().x);
        }
        const std::vector<float> expected{2, -2, 2, -2, 0};
        for (size_t k = 0; k < xs.size(); ++k)
            EXPECT_NEAR(xs[k], expected[k], 1e-3f) << duration << " s, point " << k;
        EXPECT_EQ(o->localPosition().y, 0.0f);
    }
}

// --- setters -----------------------------------------------------------------------------------

TEST_F(TweenTest, VectorAndColourSetters) {
    struct Label {
        Color color{1, 1, 1, 1};
        Vec2 size{0, 0};
        Vec3 offset{0, 0, 0};
    } label;
    tweens.to([&] { return label.color; }, [&](Color c) { label.color = c; }, Color{0, 0.5f, 1, 0},
              0.2f);
    tweens.to([&] { return label.size; }, [&](Vec2 v) { label.size = v; }, Vec2{4, 8}, 0.2f)
        .setEase(Ease::Linear);
    tweens.fromTo(Vec3{1, 1, 1}, Vec3{3, 5, 7}, 0.2f, [&](Vec3 v) { label.offset = v; })
        .setEase(Ease::Linear);
    // Half of the 0.2 s duration. The linear tweens sit at the midpoint, for example 8 * 0.5 = 4
    // for the height, while the colour has no ease set and is already 0.75 of the way.
    world.step(kDt);
    EXPECT_NEAR(label.color.a, 0.25f, 1e-5f);  // OutQuad by default: 1 - 0.75
    EXPECT_NEAR(label.color.g, 1.0f - 0.5f * 0.75f, 1e-5f);
    EXPECT_NEAR(label.size.y, 4.0f, 1e-5f);
    expectVecNear(label.offset, {2, 3, 4});
    world.step(kDt);
    // Compared exactly, because the last frame must write the given end value and not one that
    // carries rounding from interpolation.
    EXPECT_EQ(label.color, (Color{0, 0.5f, 1, 0}));
    EXPECT_EQ(label.size, (Vec2{4, 8}));
}

TEST(TweenStorage, TypicalCapturesStayInline) {
    // What game code captures: an object pointer, or an object and an index; callbacks a
    // handful of pointers. These must not fall back to the heap.
    struct Image;
    // Image is declared but never defined: only the size of the pointer matters here, and nothing
    // is dereferenced.
    Image* img = nullptr;
    int index = 0;
    auto setColor = [img](Color) { (void)img; };
    auto setItem = [img, index](float) { (void)img, (void)index; };
    auto getPair = [img, index] { return float(index) + (img ? 1.0f : 0.0f); };
    void* p[6] = {};
    // Captures six separate pointers, 48 bytes on a 64-bit platform. A larger capture in game code
    // is not covered by this check.
    auto callback = [p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4], p5 = p[5]] {
        (void)p0, (void)p1, (void)p2, (void)p3, (void)p4, (void)p5;
    };
    // The question is answered from the lambda's type alone, so no tween or world is needed.
    EXPECT_TRUE(TweenSystem::Setter::storesInline<decltype(setColor)>());
    EXPECT_TRUE(TweenSystem::Setter::storesInline<decltype(setItem)>());
    EXPECT_TRUE(TweenSystem::Getter::storesInline<decltype(getPair)>());
    EXPECT_TRUE(TweenSystem::Callback::storesInline<decltype(callback)>());
}

TEST_F(TweenTest, LargeCapturesWorkAndAreReleased) {
    auto token = std::make_shared<int>(0);
    // Eight doubles take 64 bytes, so the getter, setter and callback below each carry at least
    // that much.
    std::array<double, 8> big{};  // well past the inline buffers
    float value = 0;
    tweens
        .to([&value, big] { return value + float(big[0]); },
            [&value, token, big](float v) { value = v + float(big[1]); }, 1.0f, 0.2f)
        .onComplete([token, big] { *token = 1 + int(big[2]); });
    // One owner is the local variable, the others are the copies held by the setter and the
    // callback. A higher count would mean that a stray copy was left behind while the lambdas were
    // stored.
    EXPECT_EQ(token.use_count(), 3);
    steps(3);
    EXPECT_EQ(*token, 1);
    // Once the tween has ended both stored lambdas must be destroyed, not kept until their record
    // is used again.
    EXPECT_EQ(token.use_count(), 1);
}

// --- kill and complete -------------------------------------------------------------------------

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    SceneObject* a = world.createObject("a");
    SceneObject* b = world.createObject("b");
    int aDone = 0, bDone = 0;
    auto ta = tweens.move(a, {10, 0, 0}, 1.0f).onComplete([&] { ++aDone; });
    auto tb = tweens.move(b, {10, 0, 0}, 1.0f).onComplete([&] { ++bDone; });
    steps(3);
    const float stopped = a->position().x;
    // A plain kill leaves the object where it is and skips onComplete. kill(true) writes the end
    // value and calls onComplete at once, with no further step.
    ta.kill();
    tb.kill(true);
    EXPECT_FALSE(ta.isActive());
    EXPECT_FALSE(tb.isActive());
    EXPECT_EQ(bDone, 1);
    EXPECT_FLOAT_EQ(b->position().x, 10.0f);
    steps(10);
    EXPECT_EQ(a->position().x, stopped);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
    // Stale handles do nothing, even once their records are reused.
    auto tc = tweens.move(a, {-5, 0, 0}, 1.0f);
    ta.kill(true);
    tb.complete();
    // A default-constructed handle refers to no tween, and killing it must be harmless too.
    tweens.kill(TweenHandle{}, true);
    EXPECT_TRUE(tc.isActive());
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
}

TEST_F(TweenTest, CompleteBeforeItBeganJumpsToTheEnd) {
    SceneObject* o = world.createObject("o");
    o->setPosition({1, 0, 0});
    // Completing has to do the work of beginning first: the start is read as x = 1 and the
    // relative end worked out as 1 + 2 = 3, although the 3 s delay has not run at all.
    tweens.move(o, {2, 0, 0}, 1.0f).setDelay(3).setRelative().complete();
    expectVecNear(o->position(), {3, 0, 0});
}

TEST_F(TweenTest, KillTweensOfATarget) {
    SceneObject* a = world.createObject("a");
    SceneObject* b = world.createObject("b");
    int done = 0;
    tweens.move(a, {1, 0, 0}, 1.0f);
    tweens.scale(a, 2.0f, 1.0f).onComplete([&] { ++done; });
    // This tween only drives a setter, so the link is what makes it belong to a.
    tweens.fromTo(0.0f, 1.0f, 1.0f, [](float) {}).setLink(a);
    auto tb = tweens.move(b, {1, 0, 0}, 1.0f);
    EXPECT_TRUE(tweens.isTweening(a));
    // Counts the move, the scale and the linked tween. The tween on b is left running.
    EXPECT_EQ(tweens.killTweensOf(a, true), 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(a->localScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(tweens.isTweening(a));
    EXPECT_TRUE(tb.isActive());
    EXPECT_EQ(tweens.killTweensOf(a), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweens) {
    float x = 0, y = 0;
    Tween other = tweens.fromTo(0.0f, 1.0f, 1.0f, [&](float v) { x = v; });
    Tween chained;
    // The callback runs from inside the system's own update, so both the kills and the new tween
    // change the set of tweens while it is being processed. The new one is started after
    // killAll(), which is why it survives.
    tweens.fromTo(0.0f, 1.0f, 0.2f, [](float) {}).onComplete([&] {
        other.kill();
        tweens.killAll();  // marks only: records are not freed under a running callback
        chained = tweens.fromTo(0.0f, 1.0f, 0.2f, [&](float v) { y = v; }).setEase(Ease::Linear);
    });
    steps(2);
    const float xAtKill = x;
    EXPECT_TRUE(chained.isActive());
    EXPECT_EQ(y, 0.0f);  // started during this frame's update: counts from the next frame
    // The first counted frame of the chained tween gives 0.1 / 0.2 = 0.5.
    steps(1);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    EXPECT_EQ(x, xAtKill);
}

TEST_F(TweenTest, DestroyedTargetEndsWithoutBeingTouched) {
    // Meaningful under AddressSanitizer: the tween must never write to the deleted object.
    SceneObject* o = world.createObject("o");
    SceneObject* keep = world.createObject("keep");
    int calls = 0;
    auto t = tweens.move(o, {5, 0, 0}, 1.0f).onComplete([&] { ++calls; });
    // The first tween in the sequence shares the doomed object with the free tween, and the second
    // uses an object that survives. Both ways of owning a tween are thus tested against the same
    // deletion.
    auto seq = tweens.sequence()
                   .append(tweens.scale(o, 3.0f, 0.5f).onComplete([&] { ++calls; }))
                   .append(tweens.scale(keep, 3.0f, 0.5f));
    steps(2);
    world.destroy(o);
    world.step(kDt);  // deleted at the end of this frame
    steps(1);
    EXPECT_FALSE(t.isActive());
    // Completing through the old handle must not run onComplete: losing the target is an end
    // without completion.
    t.complete();
    EXPECT_EQ(calls, 0);
    // The sequence carries on with its other tweens.
    EXPECT_TRUE(seq.isActive());
    // Eleven steps in all, enough for the sequence's 0.5 + 0.5 s to run out.
    steps(7);
    EXPECT_FALSE(seq.isActive());
    EXPECT_EQ(keep->localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, LinkedSetterEndsWithItsComponent) {
    struct Gauge : Component {
        float fill = 0;
    };
    SceneObject* o = world.createObject("o");
    Gauge* g = o->addComponent<Gauge>();
    bool done = false;
    // The lambdas hold a raw pointer to the component, so the link is needed to stop them from
    // running after it is destroyed. The object itself stays alive, so linking to the component is
    // not the same as linking to its object.
    tweens.to([g] { return g->fill; }, [g](float v) { g->fill = v; }, 1.0f, 1.0f)
        .setLink(g)
        .onComplete([&] { done = true; });
    steps(2);
    world.destroy(g);
    steps(12);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// --- sequences ---------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceAppendJoinIntervalCallback) {
    SceneObject* o = world.createObject("o");
    std::vector<std::string> log;
    // Returns a callback that owns a copy of the text, since the parameter is gone by the time the
    // callback runs. The log is captured by reference and must outlive the tweens.
    auto note = [&](std::string what) { return [&log, what] { log.push_back(what); }; };
    bool done = false;
    auto seq = tweens.sequence();
    seq.append(tweens.localMove(o, {1, 0, 0}, 0.3f).setEase(Ease::Linear).onComplete(note("move")))
        .join(tweens.scale(o, 2.0f, 0.2f).setEase(Ease::Linear).onComplete(note("scale")))
        .callback(note("call1"))
        .interval(0.2f)
        .callback(note("call2"))
        .append(tweens.localMove(o, {1, 1, 0}, 0.2f).setEase(Ease::Linear))
        .onComplete([&] { done = true; });
    // The joined scale starts with the move and is shorter, so it adds nothing: 0.3 + 0.2 + 0.2 =
    // 0.7. Callbacks take no time.
    EXPECT_NEAR(seq.duration(), 0.7f, 1e-5f);

    world.step(kDt);
    expectVecNear(o->localPosition(), {1.0f / 3.0f, 0, 0});
    EXPECT_NEAR(o->localScale().x, 1.5f, 1e-5f);  // joined: runs alongside the move
    world.step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"scale"}));
    // At 0.3 s the move ends and the callback placed after it is due in the same frame. The move's
    // own onComplete has to come first.
    world.step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"scale", "move", "call1"}));
    steps(2);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(), "call2");
    expectVecNear(o->localPosition(), {1, 0, 0});  // the last move has not begun
    world.step(kDt);
    // It starts from where the first move left the object.
    expectVecNear(o->localPosition(), {1, 0.5f, 0});
    EXPECT_FALSE(done);
    world.step(kDt);
    EXPECT_TRUE(done);
    expectVecNear(o->localPosition(), {1, 1, 0});
    EXPECT_FALSE(seq.isActive());
}

TEST_F(TweenTest, SequenceInsertDelayAndNesting) {
    std::string log;
    float a = 0, b = 0;
    // The child's delay counts towards the length: 0.1 + 0.2 = 0.3 s.
    auto inner = tweens.sequence()
                     .append(tweens.fromTo(0.0f, 1.0f, 0.2f, [&](float v) { b = v; })
                                 .setEase(Ease::Linear)
                                 .setDelay(0.1f))
                     .callback([&] { log += 'i'; });
    // The inserted tween covers 0.2 to 0.4 s. append() goes after the latest end, so inner runs
    // from 0.4 to 0.7 s. insertCallback() places by time, so 'c' fires at 0.1 s although it was
    // added after the tween.
    auto outer =
        tweens.sequence()
            .insert(0.2f,
                    tweens.fromTo(0.0f, 1.0f, 0.2f, [&](float v) { a = v; }).setEase(Ease::Linear))
            .insertCallback(0.1f, [&] { log += 'c'; })
            .append(inner)
            .callback([&] { log += 'o'; });
    EXPECT_NEAR(outer.duration(), 0.7f, 1e-5f);
    steps(3);
    EXPECT_EQ(log, "c");
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    steps(2);
    EXPECT_EQ(b, 0.0f);  // inner's own tween is still in its delay
    steps(1);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    // At 0.7 s inner reaches its end and fires its callback before outer fires the one that
    // follows it.
    steps(1);
    EXPECT_EQ(log, "cio");
    EXPECT_FALSE(outer.isActive());
}

TEST_F(TweenTest, CompletingASequenceRunsTheRestAtOnce) {
    SceneObject* o = world.createObject("o");
    std::string log;
    auto seq = tweens.sequence()
                   .append(tweens.localMove(o, {1, 0, 0}, 0.5f))
                   .callback([&] { log += 'a'; })
                   .append(tweens.localMove(o, {1, 2, 0}, 0.5f))
                   .callback([&] { log += 'b'; })
                   .onComplete([&] { log += 'd'; });
    world.step(kDt);
    // At 0.1 s the second move has not begun, yet it must still reach its end. Both callbacks run
    // in timeline order and onComplete comes last.
    seq.complete();
    EXPECT_EQ(log, "abd");
    expectVecNear(o->localPosition(), {1, 2, 0});
    // Killing without complete stops a sequence where it is.
    log.clear();
    auto seq2 = tweens.sequence()
                    .append(tweens.localMove(o, {0, 0, 0}, 0.5f))
                    .callback([&] { log += 'x'; })
                    .onComplete([&] { log += 'y'; });
    steps(2);
    seq2.kill();
    const Vec3 stopped = o->localPosition();
    steps(10);
    EXPECT_EQ(log, "");
    EXPECT_EQ(o->localPosition(), stopped);
}

TEST_F(TweenTest, SequenceLoopsReplayTheTimeline) {
    float v = 0;
    int calls = 0, done = 0;
    tweens.sequence()
        .append(tweens.fromTo(0.0f, 1.0f, 0.2f, [&](float x) { v = x; }).setEase(Ease::Linear))
        .callback([&] { ++calls; })
        .setLoops(3)
        .onComplete([&] { ++done; });
    // At 0.3 s the second pass is half done, so v has gone back and reached 0.5, and the callback
    // has run once. Three passes of 0.2 s end at 0.6 s.
    steps(3);
    EXPECT_NEAR(v, 0.5f, 1e-5f);
    EXPECT_EQ(calls, 1);
    steps(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(TweenTest, PoolsAreReusedWithoutGrowing) {
    // Warm: a burst of tweens ends, then the same burst again reuses the same records.
    float sink = 0;
    std::vector<TweenHandle> first, second;
    for (int k = 0; k < 100; ++k)
        first.push_back(tweens.fromTo(0.0f, 1.0f, 0.1f, [&](float v) { sink = v; }));
    steps(2);
    for (int k = 0; k < 100; ++k)
        second.push_back(tweens.fromTo(0.0f, 1.0f, 0.1f, [&](float v) { sink = v; }));
    uint32_t maxIndex = 0;
    for (auto h : second) maxIndex = std::max(maxIndex, h.index);
    // The first burst needed 100 records. If the second got fresh ones instead of the freed ones,
    // some index would be 100 or more.
    EXPECT_LT(maxIndex, 100u);
    // Old and new handles now share indices, so an index alone cannot identify a tween, and the
    // old handles must still read as ended.
    for (auto h : first) EXPECT_FALSE(tweens.isActive(h));
    for (auto h : second) EXPECT_TRUE(tweens.isActive(h));
}

}  // namespace
