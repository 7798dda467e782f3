// Steering the character: velocity along its facing, easing turn, finger lifted or held, the
// joystick reader, and the animation front end.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "player/animation_motor.h"
#include "player/player_input.h"
#include "player/player_motor.h"
#include "player/player_types.h"
#include "tests/player/player_test_world.h"

namespace {

using namespace playertest;
using player::AnimationMotor;
using player::PlayerInput;
using player::PlayerMotor;

// Drives the character through its variable assets and reads back velocity, heading and animator
// values. PlayerRig wires body, motor, input and animation together; tick() writes the stick into
// the shared axes variable and steps one frame, in which the input passes it on to the motor and
// the animator. A frame has to be stepped first so that the components have started. This step
// length gives exactly one physics tick per frame, which the expected speeds and angles rely on.
constexpr float kStep = 0.02f;

// With speed 100, a step of 0.02 s and mass 2, a deflection sum of 1 gives a velocity of 4, the
// figure behind the speed checks below.
struct PlayerRig : TestWorld {
    SceneObject* player = nullptr;
    Rigidbody* body = nullptr;
    PlayerMotor* motor = nullptr;
    PlayerInput* playerInput = nullptr;
    Animator* animator = nullptr;
    AnimatorController controller;
    frame::Vector2Variable* axes = variable<frame::Vector2Variable>(Vec2{});
    frame::BoolVariable* freeze = variable<frame::BoolVariable>(false);
    int moveHash = Animator::StringToHash("Move");

    explicit PlayerRig(float yaw = 0.0f) {
        controller.parameters.push_back({"Move", AnimatorParameterType::Float});
        controller.parameters.push_back({"Chop", AnimatorParameterType::Trigger});
        controller.states.push_back({"Idle"});
        controller.prepare();

        player = world.createObject("Player");
        player->setEulerAngles({0, yaw, 0});
        body = player->addComponent<Rigidbody>();
        // A mass other than 1 makes its factor visible in the resulting velocity.
        body->mass = 2.0f;
        // With gravity off and rotation frozen, changes of velocity and heading come from the
        // motor and not from the simulation.
        body->useGravity = false;
        body->constraints = RigidbodyConstraints::FreezeRotation;
        motor = player->addComponent<PlayerMotor>();
        motor->_moveSpeed = number(100.0f);
        motor->_turnSpeed = number(5.0f);  // fraction 0.1 per physics step
        playerInput = player->addComponent<PlayerInput>();
        playerInput->_input = axes;
        playerInput->_freezeOnUnHold = freeze;
        auto* animation = player->addComponent<AnimationMotor>();
        animation->_moveParameter._parameterName = "Move";
        animation->_moveParameter._smoothTime = 0.1f;
        animation->_triggerParameter._parameterName = "Chop";
        // The animator sits on a child and is not assigned to the animation motor, which has to
        // find it there.
        animator = world.createObject("Model", player)->addComponent<Animator>();
        animator->controller = &controller;
    }

    /// One physics step with the stick at (h, v).
    void tick(float h, float v, bool pointer) {
        axes->Value = {h, v};
        frame(kStep, pointer);
        // A failed assertion here only leaves tick(); the calling test is marked as failed but
        // goes on.
        ASSERT_EQ(world.physicsTicksLastFrame(), 1);
    }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct VelocityCase {
    const char* name;
    Vec2 stick;
    // The sum of the deflections, not the length of the stick vector: the diagonal has length 1
    // but a factor of 1.4142, so it runs at about 5.66 instead of 4.
    float factor;  // |h| + |v|
};

class Velocity : public ::testing::TestWithParam<VelocityCase> {};

// Speed = (|h| + |v|) x speed x dt x mass along the current facing, whatever the stick
// direction: straight back still runs forward (the turn comes after), a diagonal is faster.
TEST_P(Velocity, FollowsFacingAndReplacesTheWholeVector) {
    const VelocityCase& c = GetParam();
    PlayerRig rig;
    rig.frame(kStep);  // starts everything
    // Leftover motion on three axes, the vertical one included, has to be gone after the step;
    // anything added to it instead of replacing it would show.
    rig.body->setVelocity({3, -9, 7});
    rig.tick(c.stick.x, c.stick.y, true);
    expectNear(rig.body->velocity(), Vec3{0, 0, 1} * (100.0f * kStep * 2.0f * c.factor));
}

INSTANTIATE_TEST_SUITE_P(Stick, Velocity,
                         ::testing::Values(VelocityCase{"Forward", {0, 1}, 1.0f},
                                           VelocityCase{"Diagonal", {0.7071f, 0.7071f}, 1.4142f},
                                           VelocityCase{"Back", {0, -1}, 1.0f},
                                           VelocityCase{"Half", {-0.5f, 0}, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The share is 5 x 0.02 = 0.1. The first step turns 0.1 x 90 = 9 degrees, the second 0.1 x 81 =
// 8.1, to 17.1, so the turn slows as it nears the target.
TEST(Turning, EasesTheSameShareOfTheRemainingAngleEachStep) {
    PlayerRig rig;
    rig.frame(kStep);
    rig.tick(1, 0, true);  // toward yaw 90
    EXPECT_NEAR(yawOf(rig.player), 9.0f, 0.05f);
    rig.tick(1, 0, true);
    EXPECT_NEAR(yawOf(rig.player), 9.0f + 0.1f * 81.0f, 0.05f);
    // Moving along the facing of the step before the turn: the path curves.
    const Vec3 v = rig.body->velocity();
    // The velocity points to 9 degrees while the character already faces 17.1, because the motor
    // moves first and turns afterwards.
    EXPECT_NEAR(std::atan2(v.x, v.z) * kRadToDeg, 9.0f, 0.05f);
}

TEST(Turning, DirectionIsMeasuredFromForwardTowardRight) {
    EXPECT_FLOAT_EQ(PlayerMotor::CalculateDirection(0, 1), 0.0f);
    EXPECT_NEAR(PlayerMotor::CalculateDirection(1, 0), 90.0f, 1e-4f);
    EXPECT_NEAR(PlayerMotor::CalculateDirection(0, -1), 180.0f, 1e-4f);
    EXPECT_NEAR(PlayerMotor::CalculateDirection(-1, -1), -135.0f, 1e-4f);
    // A centred stick has no direction and yields 0, which is forward. That is why holding still
    // turns the character toward +Z.
    EXPECT_FLOAT_EQ(PlayerMotor::CalculateDirection(0, 0), 0.0f);
}

TEST(Finger, LiftedLeavesVelocityAndFacingButFeedsTheAnimator) {
    PlayerRig rig(30.0f);
    rig.frame(kStep);
    EXPECT_TRUE(rig.freeze->Value);  // set at start
    rig.body->setVelocity({1, 0, 2});
    // The stick is deflected although the finger is up, so steering by mistake would change both
    // velocity and heading.
    rig.tick(0.5f, 0.25f, false);
    expectNear(rig.body->velocity(), {1, 0, 2});
    EXPECT_NEAR(yawOf(rig.player), 30.0f, 1e-3f);
    // The value is damped toward 0.75 and has had a single step, so only its sign is checked.
    EXPECT_GT(rig.animator->getFloat(rig.moveHash), 0.0f);
}

TEST(Finger, HeldWithTheStickCentredStopsAndTurnsTowardForward) {
    PlayerRig rig(90.0f);
    rig.frame(kStep);
    rig.body->setVelocity({3, 0, 3});
    rig.tick(0, 0, true);
    expectNear(rig.body->velocity(), {0, 0, 0});
    // The target is yaw 0, and a tenth of the 90 degrees is gone after one step: 90 - 9 = 81.
    EXPECT_NEAR(yawOf(rig.player), 81.0f, 0.05f);
}

TEST(Finger, WithoutTheFreezeSwitchItAlwaysSteers) {
    PlayerRig rig;
    // Cleared before the first frame, so starting up has to cope with a missing switch as well.
    rig.playerInput->_freezeOnUnHold = nullptr;
    rig.frame(kStep);
    rig.tick(0, 1, false);
    expectNear(rig.body->velocity(), {0, 0, 100.0f * kStep * 2.0f});
}

// A press that lands on a button belongs to the interface; it must not also steer.
TEST(Finger, PressOnAnInterfaceElementDoesNotSteer) {
    PlayerRig rig;
    SceneObject* canvas = rig.world.createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    SceneObject* button = rig.world.createObject("Button", canvas);
    auto* rect = button->addComponent<engine::ui::RectTransform>();
    // Anchors from corner to corner with no extra size stretch the button over the whole canvas,
    // so the press lands on it wherever the pointer is.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    button->addComponent<engine::ui::Image>();
    rig.frame(kStep);
    rig.body->setVelocity({1, 0, 0});
    // The pointer was up in the frame before, so the press begins here, over the button. Steering
    // would have given (0, 0, 4).
    rig.tick(0, 1, true);
    expectNear(rig.body->velocity(), {1, 0, 0});
}

TEST(Animation, MoveValueIsTheSumOfTheDeflectionsDamped) {
    PlayerRig rig;
    rig.frame(kStep);
    // A hundred steps are 2 s, long against the smoothing time of 0.1 s, so the damped value has
    // settled. It tends to |0.7071| + |-0.7071| = 1.4142; a signed sum would give 0.
    for (int i = 0; i < 100; ++i) rig.tick(0.7071f, -0.7071f, true);
    EXPECT_NEAR(rig.animator->getFloat(rig.moveHash), 1.4142f, 1e-2f);
}

TEST(Animation, ParameterHashIsComputedOnceAndKept) {
    player::FloatParameter p;
    p._parameterName = "Move";
    EXPECT_EQ(p.Hash(), Animator::StringToHash("Move"));
    EXPECT_EQ(p._hash, Animator::StringToHash("Move"));
    // Renaming after the first use has no effect, so a name must be set before anything asks for
    // the hash.
    p._parameterName = "Other";  // the cached hash stays
    EXPECT_EQ(p.Hash(), Animator::StringToHash("Move"));
}

TEST(JoystickReader, CopiesTheJoystickAxesEachFrame) {
    PlayerRig rig;
    SceneObject* stick = rig.world.createObject("Joystick");
    stick->addComponent<engine::ui::Joystick>();
    auto* reader = stick->addComponent<player::InputReader>();
    // The reader hands the axes to the player input, which stores them in the variable the rig
    // reads back.
    reader->playerInput = rig.playerInput;
    rig.input.setJoystick(Vec2{0.3f, -0.4f});
    // This frame is shorter than a physics step, so the copy must not wait for a physics tick.
    rig.frame(1.0f / 60.0f, true);
    EXPECT_NEAR(rig.axes->Value.x, 0.3f, 1e-5f);
    EXPECT_NEAR(rig.axes->Value.y, -0.4f, 1e-5f);
}

TEST(PlayerStateProperty, NotifiesOnEveryWriteEvenWithTheSameValue) {
    PlayerRig rig;
    std::vector<player::PlayerState> seen;
    uint32_t id = player::PlayerMovement::OnPlayerStateChange.add(
        [&](player::PlayerState playerState) { seen.push_back(playerState); });
    rig.motor->PlayerState(player::PlayerState::Running);
    rig.motor->PlayerState(player::PlayerState::Running);
    // The event belongs to the class and outlives this test, while the listener refers to the
    // local vector; it has to be removed before that goes away. The write after it still stores
    // the state but is not recorded.
    player::PlayerMovement::OnPlayerStateChange.remove(id);
    rig.motor->PlayerState(player::PlayerState::Fail);
    EXPECT_EQ(seen, (std::vector<player::PlayerState>{player::PlayerState::Running,
                                                      player::PlayerState::Running}));
    EXPECT_EQ(rig.motor->PlayerState(), player::PlayerState::Fail);
}

}  // namespace

namespace {

// Content binds Move with one record of the two axes; the call steers like the stick.
TEST(BoundMove, RecordArgumentMovesAndTurnsLikeTheStick) {
    // The registry can find PlayerMotor only once the player types are registered.
    player::registerTypes();
    const engine::TypeInfo* type = engine::Registry::get().find("PlayerMotor");
    ASSERT_NE(type, nullptr);
    const engine::OpInfo* move = nullptr;
    for (const auto& op : type->ops)
        if (op.name == "Move") move = &op;
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->argType, "MoveAxes");

    PlayerRig rig;
    rig.frame(kStep);
    std::vector<std::string> errors;
    engine::LoadContext ctx;
    ctx.errors = &errors;
    const engine::Json arg = {{"h", 0.0f}, {"v", 1.0f}};
    // Binding reads the record once and returns a callable; an empty one means the argument was
    // rejected, with the reasons in errors.
    auto call = move->bind(rig.motor, &arg, ctx);
    ASSERT_TRUE(call) << (errors.empty() ? "" : errors.front());
    // The velocity is checked without another frame, so the call itself has to set it.
    call();
    expectNear(rig.body->velocity(), Vec3{0, 0, 1} * (100.0f * kStep * 2.0f));
}

}  // namespace
