// The camera rig: field-of-view steps, state switching, the tick it runs in, the follow
// variants, the projection blend at a level win, and the older follow camera.
#include "engine/render/camera.h"

#include <string>

#include "idle/arcade_manager.h"
#include "player/player_motor.h"
#include "tests/player/player_test_world.h"
#include "ui/camera/billboards.h"
#include "ui/camera/camera_controller.h"
#include "ui/camera/camera_states.h"
#include "ui/camera/perspective_switcher.h"
#include "ui/camera/smooth_camera.h"

namespace {

using namespace playertest;
using player::PlayerState;
using ::ui::SmoothCamera;
using ::ui::UpdateType;

/// Counts its steps and notes whether each ran inside a physics tick.
struct CountingState : ::ui::BaseCameraState {
    // Covers the steps from all ticks; physicsCalls is the part of them that ran inside a fixed
    // step.
    int calls = 0;
    int physicsCalls = 0;
    void UpdateCamera(SceneObject*, SceneObject* camera, SceneObject*, float) override {
        ++calls;
        if (camera->world().time().inFixedStep) ++physicsCalls;
    }
};

/// Reads a state's step count during the frame tick.
struct FrameProbe : Component {
    // Must be set before the first frame, because update() reads through it unchecked.
    const CountingState* state = nullptr;
    // Stays at -1 until the probe has run, which keeps "never ran" apart from "ran and saw no
    // steps".
    int seenInFrameTick = -1;
    void update() override { seenInFrameTick = state->calls; }
};

// Builds a rig root holding a pivot that holds the camera, plus a tagged player to follow. The rig
// keeps only a pointer to the state, so the tests declare the state before the world and it
// outlives the rig.
struct RigWorld : TestWorld {
    SceneObject* target = nullptr;
    SceneObject* rigRoot = nullptr;
    SceneObject* pivot = nullptr;
    SceneObject* cameraObject = nullptr;
    SmoothCamera* rig = nullptr;
    Camera* camera = nullptr;

    explicit RigWorld(::ui::BaseCameraState* state, UpdateType type = UpdateType::LateFrameTick) {
        target = world.createObject("Player");
        target->setTag("Player");
        rigRoot = world.createObject("CameraRig");
        pivot = world.createObject("Pivot", rigRoot);
        cameraObject = world.createObject("Main Camera", pivot);
        cameraObject->setTag("MainCamera");
        camera = cameraObject->addComponent<Camera>();
        rig = rigRoot->addComponent<SmoothCamera>();
        // The rig starts in the first frame, so its fields are filled in here, before any frame
        // has run.
        rig->updateType = type;
        rig->pivot = pivot;
        rig->targetTag = "Player";
        rig->cameraState = state;
    }
};

struct FovCase {
    const char* name;
    bool changeFOV;
    float startFov;
    float expected;
};

class FieldOfView : public ::testing::TestWithParam<FovCase> {};

TEST_P(FieldOfView, StepsTowardTheGoalAtItsRate) {
    const FovCase& c = GetParam();
    ::ui::SimpleFollow state;
    state.changeFOV = c.changeFOV;
    RigWorld w(&state);
    w.camera->fieldOfView = c.startFov;
    // One frame of 0.1 s takes the view from 90 to 87 or from 60 to 60.75: a partial step, not a
    // jump to the goal.
    w.frame(0.1f);
    EXPECT_NEAR(w.camera->fieldOfView, c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(States, FieldOfView,
                         ::testing::Values(FovCase{"DefaultFromNinety", false, 90.0f, 87.0f},
                                           FovCase{"TargetFromSixty", true, 60.0f, 60.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RigStates, LastMatchingEntryWinsAndNoMatchKeepsTheState) {
    ::ui::SimpleFollow first, second, third, other;
    RigWorld w(&first);
    // Running is listed twice with another state in between, so the test tells the last match from
    // the first, and from simply taking the next entry.
    w.rig->cameraStates = {{&second, PlayerState::Running},
                           {&other, PlayerState::Fail},
                           {&third, PlayerState::Running}};
    player::PlayerMotor* player = w.target->addComponent<player::PlayerMotor>();
    w.frame(0.02f);  // the rig subscribes when it starts
    player->PlayerState(PlayerState::Running);
    EXPECT_EQ(w.rig->cameraState, &third);
    // Complete has no entry in the list, so the rig must keep the state it has.
    player->PlayerState(PlayerState::Complete);
    EXPECT_EQ(w.rig->cameraState, &third);
}

TEST(RigStates, UnsubscribesWhenDestroyed) {
    ::ui::SimpleFollow first, second;
    // The event is static and shared by every test in the process, so sizes are compared with the
    // count at the start instead of with zero.
    const size_t before = player::PlayerMovement::OnPlayerStateChange.size();
    {
        // The inner block destroys the world before the last check. A subscription left behind
        // would call into a rig that no longer exists.
        RigWorld w(&first);
        w.rig->cameraStates = {{&second, PlayerState::Running}};
        w.frame(0.02f);
        EXPECT_EQ(player::PlayerMovement::OnPlayerStateChange.size(), before + 1);
    }
    EXPECT_EQ(player::PlayerMovement::OnPlayerStateChange.size(), before);
}

struct TickCase {
    const char* name;
    UpdateType type;
    int calls;  // in one 0.1 s frame (five physics steps)
    int physicsCalls;
    // What the probe saw during the frame tick; -1 means the value is not checked for this case.
    int seenInFrameTick;
};

class RigTick : public ::testing::TestWithParam<TickCase> {};

// The probe's count shows the order within a frame: physics steps come before the frame tick, so
// it sees all 5, and the late tick comes after it, so it sees 0.
TEST_P(RigTick, RunsOnlyInTheChosenTick) {
    const TickCase& c = GetParam();
    CountingState state;
    RigWorld w(&state, c.type);
    auto* probe = w.world.createObject("Probe")->addComponent<FrameProbe>();
    probe->state = &state;
    w.frame(0.1f);
    EXPECT_EQ(state.calls, c.calls);
    EXPECT_EQ(state.physicsCalls, c.physicsCalls);
    // When the rig itself runs in the frame tick, it may come before or after the probe, so that
    // case leaves the value open.
    if (c.seenInFrameTick >= 0) {
        EXPECT_EQ(probe->seenInFrameTick, c.seenInFrameTick);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, RigTick,
    ::testing::Values(TickCase{"LateFrameTick", UpdateType::LateFrameTick, 1, 0, 0},
                      TickCase{"FrameTick", UpdateType::FrameTick, 1, 0, -1},
                      TickCase{"PhysicsTick", UpdateType::PhysicsTick, 5, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigStates, OnlyTheFirstTapHandsTheRigToItsPlayView) {
    ::ui::SimpleFollow intro, play;
    RigWorld w(&intro);
    w.rig->cameraStates = {{&intro, PlayerState::MainMenu}, {&play, PlayerState::Running}};
    auto* market = w.world.createObject("ArcadeManager")->addComponent<idle::ArcadeManager>();
    market->CameraController = w.rig;
    w.frame(0.02f);
    EXPECT_EQ(w.rig->cameraState, &intro);
    w.frame(0.02f, true);
    EXPECT_EQ(w.rig->cameraState, &play);
    // Puts the intro state back by hand; if the second tap switched the rig again, play would show
    // up here.
    w.rig->cameraState = &intro;
    // A frame without a touch, so that the next one is a new press and not the first one held
    // down.
    w.frame(0.02f, false);
    w.frame(0.02f, true);
    EXPECT_EQ(w.rig->cameraState, &intro);
}

TEST(FollowVariants, AxisFollowTakesOnlyTheChosenAxes) {
    ::ui::FollowCameraProAxis state;
    // The target is away from the rig on all three axes, but only y may move: 0 + 0.4 x 10 = 4,
    // while x and z stay at 5.
    state._axis = ::ui::AxisMask::Y;
    RigWorld w(&state);
    w.rigRoot->setPosition({5, 0, 5});
    w.target->setPosition({1, 10, 1});
    w.frame(0.1f);  // followSpeed 4 x 0.1 = 0.4 of the way
    const Vec3 p = w.rigRoot->position();
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_NEAR(p.y, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
}

// Flattened to the ground, the direction to a target straight below has no length and so gives no
// heading; the rig must keep its rotation while it still descends from 10 to 6.
TEST(FollowVariants, FollowCameraDoesNotTurnWhenTheTargetIsStraightBelow) {
    ::ui::FollowCamera state;
    RigWorld w(&state);
    const Quat start = Quat::euler(10, 20, 0);
    w.rigRoot->setPosition({2, 10, 3});
    w.rigRoot->setRotation(start);
    w.target->setPosition({2, 0, 3});
    w.frame(0.1f);
    EXPECT_LT(angle(w.rigRoot->rotation(), start), 1e-3f);
    EXPECT_NEAR(w.rigRoot->position().y, 6.0f, 1e-4f);
}

TEST(FollowVariants, FollowCameraTurnsTowardAFlattenedTarget) {
    ::ui::FollowCamera state;
    RigWorld w(&state);
    // The target lies below the rig as well as to its side. The height must be ignored, which
    // leaves +x, a yaw of 90, and a level forward.
    w.target->setPosition({10, -5, 0});
    w.frame(0.1f);  // lookSpeed 10 x 0.1: all the way in one frame
    EXPECT_NEAR(yawOf(w.rigRoot), 90.0f, 0.1f);
    EXPECT_NEAR(w.rigRoot->forward().y, 0.0f, 1e-4f);
}

TEST(ProjectionBlend, SecondWinStartsFromTheHalfBlendedMatrixAndLastsASecond) {
    ::ui::SimpleFollow state;
    RigWorld w(&state);
    // Starting orthographic makes the source matrix differ from the perspective goal, so the blend
    // has something to show.
    w.camera->orthographic = true;
    auto* blender = w.cameraObject->addComponent<::ui::MatrixBlender>();
    auto* switcher = w.cameraObject->addComponent<::ui::PerspectiveSwitcher>();
    w.frame(0.1f);
    // The first frame lets the switcher find the blender on its own object; without it the rest of
    // the test would have nothing to drive the blend.
    ASSERT_EQ(switcher->blender.get(), blender);
    const Mat4 source = w.camera->projectionMatrix();
    const Mat4 goal = switcher->perspective;
    EXPECT_FLOAT_EQ(switcher->aspect, 720.0f / 1280.0f);

    switcher->winAnimation();
    // Five frames of 0.1 s are half of the one-second blend.
    for (int i = 0; i < 5; ++i) w.frame(0.1f);
    const Mat4 half = lerp(source, goal, 0.5f);
    // Compares entry by entry with a tolerance, since the blend adds up frame times that are not
    // exact in binary; the streamed c and r name the entry that failed.
    const auto expectMatrix = [](const Mat4& a, const Mat4& b) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(a.m[c][r], b.m[c][r], 1e-3f) << c << r;
    };
    expectMatrix(w.camera->projectionMatrix(), half);

    // Called in mid-blend: the new blend starts from the matrix now shown, not from the source.
    // Half a second later it is halfway from there, three quarters of the whole way to the goal.
    switcher->winAnimation();
    for (int i = 0; i < 5; ++i) w.frame(0.1f);
    expectMatrix(w.camera->projectionMatrix(), lerp(half, goal, 0.5f));
    // Runs to 1.1 s after the second win, past the end of the blend, so the matrix must stop at
    // the goal and not overshoot it.
    for (int i = 0; i < 6; ++i) w.frame(0.1f);
    expectMatrix(w.camera->projectionMatrix(), goal);
}

TEST(ProjectionBlend, TheWinViewHandsTheRigToTheShipAndItsState) {
    ::ui::SimpleFollow play, win;
    win.posOffset = {0, 15, -18};
    // At 0.1 s this gives a factor of 10, well over the whole way, and the rig must land on its
    // goal instead of flying past it.
    win.followSpeed = 100;  // arrives within a frame
    RigWorld w(&play);
    SceneObject* ship = w.world.createObject("Ship");
    ship->setPosition({0, 0, -25});
    w.cameraObject->addComponent<::ui::MatrixBlender>();
    auto* switcher = w.cameraObject->addComponent<::ui::PerspectiveSwitcher>();
    w.frame(0.1f);
    switcher->winAnimation();  // no win view authored: the rig goes on following the player
    EXPECT_EQ(w.rig->cameraState, &play);

    // Set only after the first call, so the same switcher is tested both without and with a win
    // view.
    switcher->winView = &win;
    switcher->winTarget = ship;
    switcher->winAnimation();
    EXPECT_EQ(w.rig->target.get(), ship);
    EXPECT_EQ(w.rig->cameraState, &win);
    w.frame(0.1f);
    // The rig's root arrives at the ship's own z; the -18 in posOffset does not show up in the
    // root's position.
    EXPECT_NEAR(w.rigRoot->position().z, -25, 1e-3f);
}

TEST(FollowCameraController, StaticTypeStillLooksAtItsTarget) {
    TestWorld w;
    ::ui::CD_CameraData data;
    data.CameraType = ::ui::CameraType::Type3;
    data.LookatTarget = true;
    SceneObject* follow = w.world.createObject("Follow");
    SceneObject* look = w.world.createObject("Look");
    look->setPosition({10, 0, 0});
    SceneObject* camera = w.world.createObject("Camera");
    auto* controller = camera->addComponent<::ui::CameraController>();
    controller->cameraData = &data;
    controller->FollowTarget = follow;
    controller->LookatTarget = look;
    // Lets the controller start with everything in place, so that the move below is one a
    // following camera would react to.
    w.frame(0.02f);
    follow->setPosition({5, 5, 5});
    w.frame(0.02f);
    // The follow target has moved, yet the camera must not shift at all; only its yaw turns, to
    // 90, toward the look target on +x.
    EXPECT_EQ(camera->position(), Vec3::zero());
    EXPECT_NEAR(yawOf(camera), 90.0f, 1e-3f);
}

// The pitch eases toward the offset while the yaw keeps turning, and the yaw offset is added
// on every step on top of the yaw already reached.
TEST(RotatingVariants, RotatorEasesPitchAndAddsTheYawOffsetEachStep) {
    ::ui::RotatorCamera state;
    // With frames of 0.05 s both speeds give 0.5. Pitch covers half the remaining way to 20, so 0,
    // 10, 15; yaw gains the offset of 5 plus 0.5 each step, so 5.5, then 11.
    state.rotateSpeed = 10.0f;
    state.angleLerpSpeed = 10.0f;
    state.rotateOffset = {20, 5, 0};
    RigWorld w(&state);
    w.frame(0.05f);
    EXPECT_NEAR(w.rigRoot->localEulerAngles().x, 10.0f, 1e-3f);
    EXPECT_NEAR(w.rigRoot->localEulerAngles().y, 5.5f, 1e-3f);
    w.frame(0.05f);
    EXPECT_NEAR(w.rigRoot->localEulerAngles().x, 15.0f, 1e-3f);
    EXPECT_NEAR(w.rigRoot->localEulerAngles().y, 11.0f, 1e-3f);
}

TEST(RotatingVariants, SmoothRotateTrailsBehindTheTargetAndLooksAtIt) {
    ::ui::SmoothCameraRotate state;
    RigWorld w(&state);
    w.target->setEulerAngles({0, 90, 0});
    w.frame(0.1f);  // yaw 0 -> 27 (3 x 0.1), height 0 -> 1 (2 x 0.1 of 5)
    // std::sin and std::cos take radians, so the 27 degrees are converted back by dividing.
    const float yaw = 27.0f / kRadToDeg;
    const Vec3 p = w.rigRoot->position();
    // The rig stands 10 units behind the target at the eased yaw of 27, not the target's 90: x is
    // about -4.54 and z about -8.91.
    EXPECT_NEAR(p.x, -10.0f * std::sin(yaw), 1e-3f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, -10.0f * std::cos(yaw), 1e-3f);
    const Vec3 toTarget = (w.target->position() - p).normalized();
    // A dot product over 0.9999 between unit vectors means less than one degree apart.
    EXPECT_GT(dot(w.rigRoot->forward(), toTarget), 0.9999f);
}

struct ControllerCase {
    const char* name;
    ::ui::CameraType type;
    // Used for both frames of the test, the one that starts the controller and the one that is
    // measured.
    float dt;
    float expectedX;  // after one frame, chasing a target 10 units away along x
};

/// One critically damped step of 0.1 s from rest toward 10, smoothing time 0.25 s.
float dampedStep() {
    // The chase begins at rest, and the velocity is thrown away because only the first step is
    // wanted.
    Vec3 velocity{};
    return smoothDamp(Vec3{}, Vec3{10, 0, 0}, velocity, 0.25f, 0.1f).x;
}

class FollowCameraControllerTypes : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(FollowCameraControllerTypes, ChaseTheTargetPlusTheStartOffset) {
    const ControllerCase& c = GetParam();
    TestWorld w;
    ::ui::CD_CameraData data;
    data.CameraType = c.type;
    data.SpeedFactor = 0.25f;
    SceneObject* follow = w.world.createObject("Follow");
    SceneObject* camera = w.world.createObject("Camera");
    camera->setPosition({0, 5, -5});
    auto* controller = camera->addComponent<::ui::CameraController>();
    controller->cameraData = &data;
    controller->FollowTarget = follow;
    // The start offset (0, 5, -5) is taken while the target is still at the origin. If the target
    // moved first, the offset would include that move and the camera would have nothing to chase.
    w.frame(c.dt);
    follow->setPosition({10, 0, 0});
    w.frame(c.dt);
    EXPECT_NEAR(camera->position().x, c.expectedX, 1e-3f);
    // The target moves along x alone, so the offset's height and depth must come through
    // unchanged.
    EXPECT_FLOAT_EQ(camera->position().y, 5.0f);
    EXPECT_FLOAT_EQ(camera->position().z, -5.0f);
}

// Type2 takes a quarter of the way per frame whatever the frame time; Type1 is a damped chase
// with a smoothing time of 0.25 s.
INSTANTIATE_TEST_SUITE_P(
    Types, FollowCameraControllerTypes,
    ::testing::Values(ControllerCase{"LerpPerFrameFast", ::ui::CameraType::Type2, 0.02f, 2.5f},
                      ControllerCase{"LerpPerFrameSlow", ::ui::CameraType::Type2, 0.1f, 2.5f},
                      ControllerCase{"Damped", ::ui::CameraType::Type1, 0.1f, dampedStep()},
                      ControllerCase{"Still", ::ui::CameraType::Type5, 0.1f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FollowCameraController, ResetPlacesAtOnceAndTurnsWithinAFrame) {
    TestWorld w;
    ::ui::CD_CameraData data;
    data.CameraType = ::ui::CameraType::Type3;
    data.CameraStartPosition = {1, 2, 3};
    data.CameraStartRotation = {30, 200, 0};
    auto* controller = w.world.createObject("Camera")->addComponent<::ui::CameraController>();
    controller->cameraData = &data;
    w.frame(0.02f);
    // The position is checked straight after the call, the rotation only after another frame,
    // because the turn is carried out by the controller's next tick.
    controller->ResetCamera();
    EXPECT_EQ(controller->object()->position(), Vec3(1, 2, 3));
    w.frame(0.02f);
    EXPECT_LT(angle(controller->object()->rotation(), Quat::euler(30, 200, 0)), 1e-3f);
}

TEST(Billboards, FaceTheCameraAndCopyAHeading) {
    TestWorld w;
    SceneObject* cameraObject = w.world.createObject("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->addComponent<Camera>();
    cameraObject->setPosition({0, 10, -10});
    SceneObject* sign = w.world.createObject("Sign");
    sign->setPosition({0, 0, 0});
    sign->addComponent<::ui::CamFacingObject>();
    SceneObject* other = w.world.createObject("Other");
    // The copied heading is expected back as 250, not as the equal angle -110, so the comparison
    // depends on angles being reported in 0..360.
    other->setEulerAngles({0, 250, 0});
    SceneObject* flag = w.world.createObject("Flag");
    flag->setEulerAngles({15, 0, 10});
    flag->addComponent<::ui::RotateToCamera>()->otherObject = other;
    w.frame(0.02f);
    // The sign's forward must point from the origin to the camera, pitch included, and not merely
    // turn about y.
    EXPECT_GT(dot(sign->forward(), Vec3{0, 10, -10}.normalized()), 0.9999f);
    // Only the heading is taken from the other object; the flag's own pitch of 15 and roll of 10
    // must survive.
    const Vec3 e = flag->eulerAngles();
    EXPECT_NEAR(e.x, 15.0f, 1e-3f);
    EXPECT_NEAR(e.y, 250.0f, 1e-3f);
    EXPECT_NEAR(e.z, 10.0f, 1e-3f);
    EXPECT_NEAR(flag->getComponent<::ui::RotateToCamera>()->otherObject_y, 250.0f, 1e-3f);
}

}  // namespace
