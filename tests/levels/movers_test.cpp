// The trap's legs between its two ends and the bought turbine's spin.
#include <cmath>

#include "ambient_test_world.h"
#include "levels/trap_move.h"
#include "levels/turbine_action.h"

namespace ambienttest {
namespace {

// Keeps the component beside the object that really travels, which is either the trap's own object
// or a separate cart.
struct Trap {
    levels::TrapMove* move;
    SceneObject* moved;
};

// Builds the two ends and the trap, and fills in the component's fields before any frame has run,
// so its first tick already sees them.
Trap makeTrap(World& world, Vec3 a, Vec3 b, float speed, bool ownObject) {
    SceneObject* pa = world.createObject("A");
    pa->setPosition(a);
    SceneObject* pb = world.createObject("B");
    pb->setPosition(b);
    SceneObject* holder = world.createObject("Trap");
    SceneObject* cart = ownObject ? holder : world.createObject("Cart");
    // The 10 degree tilt about x lets a test see that turning the trap changes its yaw alone.
    cart->setRotation(Quat::euler(10, 0, 0));
    auto* t = holder->addComponent<levels::TrapMove>();
    t->moveSpeed = speed;
    t->pointA = pa;
    t->pointB = pb;
    t->moveThisObject = ownObject;
    // Left unset when the trap moves its own object, so that case also covers a trap without
    // objectToUse.
    if (!ownObject) t->objectToUse = cart;
    return {t, cart};
}

/// Yaw in degrees, -180..180.
float yawOf(const SceneObject* o) {
    // With atan2(x, z) a forward of +z gives 0 and +x gives 90. Pitch shrinks x and z by the same
    // factor, so the tilt does not disturb the result.
    const Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

TEST(TrapMove, RunsLegsOfLengthOverSpeedAndTurnsAtEachEnd) {
    struct Case {
        const char* what;
        Vec3 a, b;
        float speed;
        bool ownObject;
    };
    // The second pair's coordinates do not add back exactly: from + (to - from) * 1 misses the
    // far end by a rounding error, and its legs must end all the same.
    const Case cases[] = {
        {"exact ends, own object", {0, 0, 0}, {0, 0, 10}, 5, true},
        {"inexact ends, other object", {0.1f, 0, -3.3f}, {7.7f, 0, 1.9f}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmbientWorld w;
        Trap trap = makeTrap(w.world, c.a, c.b, c.speed, c.ownObject);
        // The first case gives 10 / 5 = 2 s; the second covers about 9.21 units at speed 3, or
        // roughly 3.07 s.
        const float leg = distance(c.a, c.b) / c.speed;

        // First tick: the trap stands at A, so that leg ends at once and it heads for A from B.
        w.frame();
        EXPECT_TRUE(trap.move->reverseMove);
        EXPECT_NEAR(yawOf(trap.moved), -15.0f, 1e-3f);
        EXPECT_NEAR(trap.moved->rotation().eulerAngles().x, 10.0f, 1e-3f) << "x angle kept";
        w.frame();
        // The allowance is one frame of travel, since the trap may already have left B within the
        // frame that put it there.
        EXPECT_LE(distance(trap.moved->position(), c.b), c.speed * kFrame + 1e-4f) << "jumps to B";

        // Then a leg every length / speed seconds, each flipping the way and the yaw.
        std::vector<double> ends;
        bool reverse = trap.move->reverseMove;
        // Four and a half legs leave half a leg of slack: with 2 s legs the loop lasts 9 s and the
        // turns fall near 2, 4, 6 and 8 s.
        for (int i = 0; i < int(4.5f * leg / kFrame); ++i) {
            w.frame();
            if (trap.move->reverseMove != reverse) {
                reverse = trap.move->reverseMove;
                ends.push_back(w.world.time().time);
                // reverseMove true means heading for A, so a flip to true happens on reaching B
                // and a flip to false on reaching A.
                const Vec3 end = reverse ? c.b : c.a;
                EXPECT_LT(distance(trap.moved->position(), end), 1e-3f);
                // The two headings are half a turn apart, -15 + 180 = 165, and neither lies near
                // the jump at 180, so a plain difference is enough.
                EXPECT_NEAR(std::abs(yawOf(trap.moved) - (reverse ? -15.0f : 165.0f)), 0.0f, 1e-3f);
            }
        }
        ASSERT_GE(ends.size(), 4u);
        // Measures from one end to the next, leaving out the start-up ticks. A turn is only seen
        // on a frame boundary, hence the tolerance of one frame.
        for (size_t i = 1; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i] - ends[i - 1], leg, kFrame + 1e-4);
    }
}

// With both ends at one point a leg has no length, and dividing by it would give 0 / 0. A NaN
// written into the position would stay there, which the finite check catches.
TEST(TrapMove, EndsInOnePlaceDoNotPoisonThePosition) {
    AmbientWorld w;
    Trap trap = makeTrap(w.world, {2, 0, 2}, {2, 0, 2}, 4, true);
    w.run(0.5f);
    const Vec3 p = trap.moved->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_EQ(p, (Vec3{2, 0, 2}));
}

struct Turbine {
    levels::TurbineAction* action;
    Rigidbody* body;
};

// Gravity is off and every movement except rotation about z is frozen, so a change in the rotor's
// motion can only come from its spin about that axis.
Turbine makeTurbine(World& world, float torque, float drag, float cap) {
    SceneObject* rotor = world.createObject("Rotor");
    rotor->setPosition({0, 6, 0});
    auto* body = rotor->addComponent<Rigidbody>();
    body->useGravity = false;
    body->constraints = RigidbodyConstraints::FreezePosition |
                        RigidbodyConstraints::FreezeRotationX |
                        RigidbodyConstraints::FreezeRotationY;
    rotor->addComponent<BoxCollider>()->size = {4, 0.4f, 0.2f};
    auto* t = rotor->addComponent<levels::TurbineAction>();
    t->rigidbody = body;
    t->torqueZValue = torque;
    t->angularDrag = drag;
    t->maxAngularVelocity = cap;
    return {t, body};
}

TEST(TurbineAction, StandsStillUntilBoughtThenSpinsUpToItsCap) {
    AmbientWorld w;
    Turbine t = makeTurbine(w.world, 50, 0.1f, 3);
    // Taken before any frame, then used twice: the rotor must keep this rotation until bought and
    // have left it afterwards.
    const Quat still = t.body->object()->rotation();
    w.run(2);
    EXPECT_EQ(t.body->angularVelocity(), (Vec3{0, 0, 0}));
    EXPECT_EQ(t.body->object()->rotation(), still);

    t.action->Purchased();
    float fastest = 0, previous = 0;
    for (int i = 0; i < 300; ++i) {
        w.frame();
        const Vec3 spin = t.body->angularVelocity();
        EXPECT_LE(spin.length(), 3.0f + 1e-3f);
        // Starting from previous = 0, the speed may level off but never drop by more than
        // rounding, which also rules out a first turn in the wrong direction.
        EXPECT_GE(spin.z, previous - 1e-4f) << "spins up about z";
        previous = spin.z;
        fastest = std::max(fastest, spin.z);
    }
    // The loop has shown that the cap is not exceeded; this shows that it is actually reached.
    EXPECT_NEAR(fastest, 3.0f, 1e-3f);
    EXPECT_NE(t.body->object()->rotation(), still);
    EXPECT_NEAR(t.body->object()->position().y, 6.0f, 1e-4f);
}

TEST(TurbineAction, DragBalancesTheTorqueBelowTheCap) {
    AmbientWorld w;
    // The weak torque and strong drag settle far below the cap of 100, so it is the drag that
    // limits the speed here, not the clamp.
    Turbine t = makeTurbine(w.world, 0.5f, 5, 100);
    t.action->Purchased();
    w.run(6);
    const float settled = t.body->angularVelocity().z;
    w.run(2);
    EXPECT_GT(settled, 0.0f);
    EXPECT_LT(settled, 100.0f);
    // Compares the speed after run(6) with the speed after two more seconds; a change within 1%
    // counts as settled.
    EXPECT_NEAR(t.body->angularVelocity().z, settled, settled * 0.01f);
}

}  // namespace
}  // namespace ambienttest
