/*
 * Steps a World holding an Animator and checks which state is current, where the animated object
 * ends up and which events reach a component. A shared fixture builds three clips and a controller
 * over them, then puts the Animator on a root whose child is the curves' target. Tests set
 * parameters between steps and read the result afterwards, because the state reacts at the next
 * step. Further tests go without the fixture, such as one that loads clip and controller from
 * JSON.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/anim_types.h"
#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/scene/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// Receives animation events through registered operations.
class StepProbe : public Component {
  public:
    std::vector<std::string> steps;
    int landed = 0;
    void Footstep(const std::string& side) { steps.push_back(side); }
    void Land() { ++landed; }
};

// Runs for each fixture test and again for the content test, so the same names are registered
// repeatedly in one process. Clip events refer to these operation names.
void registerProbe() {
    registerEngineTypes();
    Registry::get()
        .component<StepProbe>("AnimTestStepProbe")
        .op("Footstep", &StepProbe::Footstep)
        .op("Land", &StepProbe::Land);
}

// Moves the child "Body" along x from 0 to distance over length seconds. With distance 0 the curve
// still exists and holds Body at the origin. prepare comes last, once the curves are in place.
AnimationClip makeSlide(float length, float distance) {
    AnimationClip clip;
    clip.length = length;
    clip.curves.push_back(
        {"Body", AnimatedProperty::LocalPosition, {{0, {0, 0, 0}}, {length, {distance, 0, 0}}}});
    clip.prepare();
    return clip;
}

AnimatorCondition cond(const char* param, AnimatorConditionMode mode, float threshold = 0) {
    return {param, mode, threshold, -1};
}

const int kSpeed = Animator::StringToHash("Speed");
const int kJump = Animator::StringToHash("Jump");
const int kGrounded = Animator::StringToHash("Grounded");

class AnimatorTest : public testing::Test {
  protected:
    // The controller keeps pointers to the clip members, so a test can alter idle or run later and
    // the Animator plays the altered clip. Transitions are copied, so later changes go through
    // controller.transitions.
    void SetUp() override {
        registerProbe();
        idle = makeSlide(1, 0);
        run = makeSlide(1, 2);
        jump = makeSlide(0.5f, 0);
        jump.curves[0].keys[1].value = {0, 1, 0};
        controller.parameters = {{"Speed", AnimatorParameterType::Float, 0, 0, false},
                                 {"Jump", AnimatorParameterType::Trigger, 0, 0, false},
                                 {"Grounded", AnimatorParameterType::Bool, 0, 0, true}};
        controller.states = {
            {"Idle", &idle, 1, true}, {"Run", &run, 1, true}, {"Jump", &jump, 1, false}};
        controller.defaultState = "Idle";
        // Both comparisons are strict and share the threshold 0.5, so a Speed of exactly 0.5
        // satisfies neither and the current state stays.
        AnimatorTransition toRun{
            "Idle", "Run", {cond("Speed", AnimatorConditionMode::Greater, 0.5f)}};
        AnimatorTransition toIdle{
            "Run", "Idle", {cond("Speed", AnimatorConditionMode::Less, 0.5f)}};
        AnimatorTransition toJump{"any", "Jump", {cond("Jump", AnimatorConditionMode::Trigger)}};
        AnimatorTransition land{
            "Jump", "Idle", {cond("Grounded", AnimatorConditionMode::True)}, true, 1.0f};
        controller.transitions = {toRun, toIdle, toJump, land};
        std::vector<std::string> problems;
        ASSERT_TRUE(controller.prepare(&problems)) << problems.front();

        root = world.createObject("Hero");
        body = world.createObject("Body", root);
        probe = root->addComponent<StepProbe>();
        animator = root->addComponent<Animator>();
        animator->controller = &controller;
    }
    // Takes whole steps until the time is covered. The 1e-4 margin stops rounding from adding a
    // step: 0.1 s at 0.02 s starts steps at t = 0, 0.02, 0.04, 0.06 and 0.08, then ends.
    void run_for(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.step(dt);
    }

    World world;
    AnimationClip idle, run, jump;
    AnimatorController controller;
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    StepProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorHash, IsFnv1aAsSignedInteger) {
    EXPECT_EQ(Animator::StringToHash(""), int32_t(0x811c9dc5u));
    // Worked for one byte: 0x811c9dc5 xor 0x61 for 'a', times the FNV prime 0x01000193 modulo
    // 2^32, is 0xe40c292c. The top bit is set, so the int is negative, -468965076.
    EXPECT_EQ(Animator::StringToHash("a"), int32_t(0xe40c292cu));
    EXPECT_NE(Animator::StringToHash("Speed"), Animator::StringToHash("speed"));
}

TEST_F(AnimatorTest, FloatThresholdMovesBetweenStatesBothWays) {
    world.step(0.02f);
    EXPECT_TRUE(animator->isInState(Animator::StringToHash("Idle")));
    animator->setFloat(kSpeed, 0.5f);  // not greater than the threshold
    run_for(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->setFloat(kSpeed, 0.6f);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    animator->setFloat(kSpeed, 0.1f);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedAndExitTimeWaitsForTheClip) {
    world.step(0.02f);
    animator->setTrigger(kJump);
    EXPECT_TRUE(animator->getTrigger(kJump));
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->getTrigger(kJump));
    // The consumed trigger does not re-enter Jump; Jump leaves only once its clip has ended.
    run_for(0.4f);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    // Jump lasts 0.5 s. The 0.4 s above leaves it unfinished, and 0.12 s more takes it past its
    // exit time. Grounded is true by default, so nothing else is waited for.
    run_for(0.12f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // A trigger reset before the frame is not taken.
    animator->setTrigger(kJump);
    animator->resetTrigger(kJump);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeTransitionAlsoNeedsItsCondition) {
    animator->setBool(kGrounded, false);
    animator->setTrigger(kJump);
    // One second is twice the clip's length, so the exit time has passed and the false condition
    // alone holds the state.
    run_for(1.0f);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    animator->setBool(kGrounded, true);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, DampedFloatConvergesWithoutOvershoot) {
    const float dt = 0.02f;
    float previous = 0;
    float afterDampTime = 0;
    for (int i = 1; i <= 100; ++i) {
        animator->setFloat(kSpeed, 1.0f, 0.1f, dt);
        const float v = animator->getFloat(kSpeed);
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1.0f);
        previous = v;
        if (i == 5) afterDampTime = v;
    }
    // Five calls of 0.02 s make up one damp time of 0.1 s. The bounds leave room for different
    // smoothing curves; a plain exponential would give 1 - 1/e, about 0.63.
    EXPECT_GT(afterDampTime, 0.3f);
    EXPECT_LT(afterDampTime, 0.9f);
    EXPECT_NEAR(previous, 1.0f, 1e-3f);
    // Zero damp time sets at once.
    animator->setFloat(kSpeed, -2.0f, 0.0f, dt);
    EXPECT_EQ(animator->getFloat(kSpeed), -2.0f);
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndReadAsDefaults) {
    LogCapture capture;
    const int missing = Animator::StringToHash("Missing");
    animator->setFloat(missing, 3);
    animator->setFloat(missing, 4);
    EXPECT_EQ(animator->getFloat(missing), 0.0f);
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    animator->setInteger(kSpeed, 2);  // wrong type
    EXPECT_EQ(animator->getFloat(kSpeed), 0.0f);
}

struct SampleCase {
    bool loop;
    float elapsed;
    float expectedX;
};

class AnimatorSampling : public AnimatorTest, public testing::WithParamInterface<SampleCase> {};

TEST_P(AnimatorSampling, ClipIsInterpolatedAndLoopsOrHolds) {
    const SampleCase c = GetParam();
    controller.states[0].clip = &run;  // default state slides 0 -> 2 over 1 s
    controller.states[0].loop = c.loop;
    run_for(c.elapsed, 0.05f);
    EXPECT_NEAR(body->localPosition().x, c.expectedX, 1e-3f);
}

// The slide gives x = 2 * clip time. Looping wraps the time: 1.25 s becomes 0.25 s, so x = 0.5.
// Without looping it is held at the end, so 1.25 s and 3 s both give x = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorSampling,
    testing::Values(SampleCase{true, 0.25f, 0.5f}, SampleCase{true, 1.25f, 0.5f},
                    SampleCase{true, 2.5f, 1.0f}, SampleCase{false, 0.5f, 1.0f},
                    SampleCase{false, 1.25f, 2.0f}, SampleCase{false, 3.0f, 2.0f}));

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
    controller.transitions[0].duration = 0.2f;
    controller.states[0].clip = &idle;
    run.curves[0].keys = {{0, {2, 0, 0}}, {1, {2, 0, 0}}};  // Run holds x = 2
    world.step(0.02f);
    animator->setFloat(kSpeed, 1);
    world.step(0.02f);  // the fade begins
    EXPECT_TRUE(animator->isInTransition());
    run_for(0.1f);
    // Idle holds x = 0 and Run x = 2, so half of the 0.2 s fade gives 1. One more step would add
    // 0.2, beyond the tolerance, so the step that starts the fade must not count towards it.
    EXPECT_NEAR(body->localPosition().x, 1.0f, 0.05f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    run_for(0.12f);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_NEAR(body->localPosition().x, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, EventsCallTheirOperationOncePerPass) {
    // The event at time 0 is the edge case: it has to fire when the first pass starts as well as
    // at each wrap. Footstep falls at 0.5, 1.5 and 2.5 s.
    idle.events = {{0.0f, "Land", ""}, {0.5f, "Footstep", "left"}};
    idle.length = 1.0f;
    idle.prepare();
    for (int i = 0; i < 29; ++i) world.step(0.1f);  // 2.9 s: passes begin at 0, 1 and 2
    EXPECT_EQ(probe->steps, (std::vector<std::string>{"left", "left", "left"}));
    EXPECT_EQ(probe->landed, 3);
}

TEST_F(AnimatorTest, EventsFireForEveryPassEvenWhenFramesSpanSeveral) {
    idle.curves[0].keys = {{0, {}}, {0.1f, {}}};
    idle.length = 0.1f;
    idle.events = {{0.05f, "Footstep", "r"}};
    idle.prepare();
    world.step(0.32f);  // passes 0.05, 0.15, 0.25 in one frame
    EXPECT_EQ(probe->steps.size(), 3u);
    // A non-looping clip fires its events once only.
    controller.states[0].loop = false;
    // Puts the clip back to its start, so the event may fire once more. The 0.4 s that follow are
    // four clip lengths, enough to show a repeat.
    animator->reset();
    probe->steps.clear();
    for (int i = 0; i < 20; ++i) world.step(0.02f);
    EXPECT_EQ(probe->steps.size(), 1u);
}

TEST_F(AnimatorTest, EventWithoutReceiverWarnsAtBinding) {
    LogCapture capture;
    idle.events = {{0.1f, "NoSuchOp", "x"}};
    world.step(0.2f);
    EXPECT_TRUE(capture.contains("NoSuchOp"));
    EXPECT_TRUE(probe->steps.empty());
}

TEST_F(AnimatorTest, ResetAndRebindReturnToTheDefaultState) {
    run_for(0.1f);
    animator->setFloat(kSpeed, 1);
    world.step(0.02f);
    ASSERT_EQ(animator->currentStateName(), "Run");
    run_for(0.3f);
    ASSERT_GT(body->localPosition().x, 0.4f);
    // The checks before the next step show that state, parameters and pose return at once. Speed
    // must be 0 again, or that step would lead straight back to Run.
    animator->reset();
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(animator->getFloat(kSpeed), 0.0f);
    EXPECT_TRUE(animator->getBool(kGrounded));
    EXPECT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_NEAR(body->localPosition().x, 0.0f, 1e-5f);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Speed has to be above 0.5 here: at 0 the transition from Run to Idle would fire in the very
    // step meant to show Run's pose. That step has no length, so x stays at the clip's halfway
    // value, 1.
    animator->setFloat(kSpeed, 1);
    animator->play(Animator::StringToHash("Run"), 0.5f);
    world.step(0.0f);
    EXPECT_NEAR(body->localPosition().x, 1.0f, 1e-4f);
    animator->rebind();
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(body->localPosition().x, 0.0f, 1e-5f);
}

TEST_F(AnimatorTest, ReshownObjectStartsOverFromTheDefaultState) {
    run_for(0.1f);
    animator->setFloat(kSpeed, 1);
    run_for(0.2f);
    ASSERT_EQ(animator->currentStateName(), "Run");
    root->setActive(false);
    root->setActive(true);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(animator->getFloat(kSpeed), 0.0f);
}

TEST(AnimatorController, PrepareReportsAndDropsBadTransitions) {
    AnimatorController c;
    c.parameters = {{"On", AnimatorParameterType::Bool, 0, 0, false}};
    c.states = {{"A", nullptr, 1, true}, {"B", nullptr, 1, true}};
    // Four are refused: an unknown target state, an unknown parameter, a numeric comparison on a
    // Bool, and a transition with neither condition nor exit time. The fifth moves up to index 0.
    // States without a clip are accepted.
    c.transitions = {{"A", "Nowhere", {cond("On", AnimatorConditionMode::True)}},
                     {"A", "B", {cond("Off", AnimatorConditionMode::True)}},
                     {"A", "B", {cond("On", AnimatorConditionMode::Greater, 1)}},
                     {"A", "B", {}},
                     {"any", "B", {cond("On", AnimatorConditionMode::True)}}};
    std::vector<std::string> problems;
    EXPECT_FALSE(c.prepare(&problems));
    EXPECT_EQ(problems.size(), 4u);
    ASSERT_EQ(c.transitions.size(), 1u);
    EXPECT_EQ(c.transitions[0].fromIndex, -1);
    EXPECT_EQ(c.transitions[0].toIndex, 1);
    EXPECT_EQ(c.defaultStateIndex(), 0);
}

TEST(AnimatorContent, ControllerAndClipLoadFromContentAndDrive) {
    registerProbe();
    static int counter = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("driftwood-anim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir / "assets" / "anim");
    fs::create_directories(dir / "scenes");
    auto write = [&](const fs::path& p, const char* text) { std::ofstream(dir / p) << text; };
    write("scenes.json", R"({"scenes": ["Main"]})");
    write("assets/anim/hero.json", R"({
      "wave": {"type": "AnimationClip", "length": 1,
               "curves": [{"path": "Arm", "property": "LocalRotation",
                           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]}],
               "events": [{"time": 0.5, "function": "Footstep", "parameter": "mid"}]},
      "controller": {"type": "AnimatorController",
        "parameters": [{"name": "Wave", "type": "Trigger"}],
        "defaultState": "Rest",
        "states": [{"name": "Rest"}, {"name": "Wave", "clip": "anim/hero/wave", "loop": false}],
        "transitions": [{"from": "any", "to": "Wave", "conditions": [{"parameter": "Wave", "mode": "Trigger"}]}]}
    })");
    write("scenes/Main.json", R"({"objects": [{"name": "Hero", "children": [{"name": "Arm"}],
      "components": [{"type": "AnimTestStepProbe"}, {"type": "Animator", "controller": "anim/hero/controller"}]}]})");

    ContentLibrary library;
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(dir, problems)) << (problems.empty() ? "" : problems.front());
    World world;
    library.attachTo(world);
    ASSERT_TRUE(world.loadSceneNow("Main"));
    auto* animator = world.find("Hero")->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Rest");
    animator->setTrigger(Animator::StringToHash("Wave"));
    // 60 steps are 1.2 s, past the 1 s clip. Wave does not loop, so the arm holds its last key of
    // 90 degrees and the event at 0.5 s has fired once.
    for (int i = 0; i < 60; ++i) world.step(0.02f);
    EXPECT_EQ(animator->currentStateName(), "Wave");
    EXPECT_NEAR(world.find("Hero/Arm")->localEulerAngles().z, 90.0f, 0.01f);
    EXPECT_EQ(world.find("Hero")->getComponent<StepProbe>()->steps,
              std::vector<std::string>{"mid"});
    fs::remove_all(dir);
}

}  // namespace
