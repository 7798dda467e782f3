/*
 * Tests the physics system by building small scenes in code, advancing them by fixed ticks and
 * comparing positions, velocities, contact reports and query results with values worked out by
 * hand. The fixture owns a world with a physics system in it, and its helpers add objects,
 * colliders and bodies. Reports travel from the simulation to a recorder component on the object
 * concerned, which writes them into counts that the fixture keeps. Those counts must be attached
 * before the tick whose reports matter, and they must outlive the world. Queries are called
 * directly, in several tests with no tick before them. The last test needs no world: it reads
 * layer masks from JSON.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// Report counts kept outside the recorder so they survive its object's destruction.
struct Counts {
    // Enter and exit are counted once per overlap or contact, stay once for each tick that it
    // lasts.
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Stays are left out, so a test can compare the whole list with the starts and ends it
    // expects.
    std::vector<std::string> others;  // "enter:Name" / "exit:Name" in delivery order
    // Overwritten by each enter and stay but not by an exit, so it still describes the last touch
    // after the contact has ended. It refers to the other side by pointer, so read it while those
    // objects exist.
    Collision lastCollision;
};

// Turns the callbacks of one object into numbers in a Counts that it does not own. The handlers
// use the pointer without a check, so it has to be set before the first report arrives; record()
// does that right after adding the component.
class Recorder : public Component {
  public:
    Counts* counts = nullptr;
    std::function<void(Recorder&, Collider&)> onEnter;
    std::function<void(Recorder&, Collider&)> onStay;

    void onTriggerEnter(Collider& other) override {
        ++counts->triggerEnter;
        counts->others.push_back("enter:" + other.object()->name());
        // The hook runs last, so that a hook which destroys the object or disables a collider acts
        // after the report has been counted.
        if (onEnter) onEnter(*this, other);
    }
    void onTriggerStay(Collider& other) override {
        ++counts->triggerStay;
        if (onStay) onStay(*this, other);
    }
    void onTriggerExit(Collider& other) override {
        ++counts->triggerExit;
        // Reads the other object's name during the exit, so that object must still be readable
        // then, even when its destruction is what ended the overlap.
        counts->others.push_back("exit:" + other.object()->name());
    }
    void onCollisionEnter(const Collision& c) override {
        ++counts->collisionEnter;
        counts->lastCollision = c;
        counts->others.push_back("enter:" + c.collider->object()->name());
    }
    void onCollisionStay(const Collision& c) override {
        ++counts->collisionStay;
        counts->lastCollision = c;
    }
    void onCollisionExit(const Collision& c) override {
        ++counts->collisionExit;
        counts->others.push_back("exit:" + c.collider->object()->name());
    }
};

// Gives each test its own world, physics system and store of counts, so no collider or layer
// setting carries over from one test to the next.
class PhysicsTest : public ::testing::Test {
  protected:
    // Outlives the world: tearing the world down still reports exits to the recorders.
    std::deque<Counts> countsStore;
    // Members are destroyed in reverse order of declaration, so the world goes before the counts
    // above it. Swapping the two would let the last exit reports write to counts that no longer
    // exist.
    World world;
    PhysicsSystem* physics = world.addSystem<PhysicsSystem>();

    // Each step lasts exactly one fixed interval, so n calls give n physics ticks. The expected
    // values below use an interval of 0.02 s.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(world.time().fixedDeltaTime);
    }

    SceneObject* object(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject(name, parent);
        // This is a world position even when a parent is given: a child made at its parent's own
        // position ends up with a local position of zero.
        o->setPosition(position);
        return o;
    }
    // The size and the trigger flag are written after the collider has been added, so the tests
    // rely on the system picking up such changes by the next tick or query.
    BoxCollider* box(SceneObject* o, Vec3 size, bool trigger = false) {
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    SphereCollider* sphere(SceneObject* o, float radius, bool trigger = false) {
        auto* c = o->addComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return c;
    }
    // Without a body a collider counts as static. A kinematic body is placed by the test's code,
    // while the others are moved by velocity and, if switched on, gravity.
    Rigidbody* body(SceneObject* o, bool kinematic = false, bool gravity = true) {
        auto* rb = o->addComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    // A deque keeps references to its elements valid when more are added at the end. With a
    // vector, a second call could move the first Counts and leave its recorder with a dangling
    // pointer.
    Counts& counts() { return countsStore.emplace_back(); }
    Recorder* record(SceneObject* o, Counts& counts) {
        auto* r = o->addComponent<Recorder>();
        r->counts = &counts;
        return r;
    }
};

// Checks each axis by itself, so the tolerance is per component and not a distance. A tolerance of
// 0 asks for equal values.
void expectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

// --- dynamics --------------------------------------------------------------------------------

TEST_F(PhysicsTest, SphereFallsOntoStaticBoxAndRests) {
    // The top face is at y = 0.5 and the ball's radius is 0.5, so the ball comes to rest with its
    // centre at y = 1.
    SceneObject* ground = object("Ground", {0, 0, 0});
    box(ground, {10, 1, 10});
    SceneObject* ball = object("Ball", {0, 5, 0});
    sphere(ball, 0.5f);
    Rigidbody* rb = body(ball);
    Counts& groundCounts = counts();
    Counts& ballCounts = counts();
    record(ground, groundCounts);
    record(ball, ballCounts);

    tick(25);  // 0.5 s of free fall
    // The formula gives 5 - 1.23 = 3.77. The tolerance leaves room for the error of moving in
    // discrete steps.
    EXPECT_NEAR(ball->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.1f);
    EXPECT_EQ(ballCounts.collisionEnter, 0);

    tick(200);
    EXPECT_NEAR(ball->position().y, 1.0f, 0.05f);  // resting on the top face at y = 0.5
    EXPECT_NEAR(ball->position().x, 0.0f, 1e-3f);
    EXPECT_LT(rb->velocity().length(), 0.05f);
    // Exactly one enter and no exit: a bounce that broke the contact would count again.
    EXPECT_EQ(ballCounts.collisionEnter, 1);
    EXPECT_EQ(groundCounts.collisionEnter, 1);
    EXPECT_EQ(ballCounts.collisionExit, 0);
    // Falling 4 m takes about 0.9 s, or 45 ticks, so roughly 180 of the 225 ticks are spent in
    // contact.
    EXPECT_GT(ballCounts.collisionStay, 150);

    // Each side is told about the other one. The ball sees the ground, which has no body, and the
    // ground sees the ball's body with the normal turned round.
    const Collision& seenByBall = ballCounts.lastCollision;
    EXPECT_EQ(seenByBall.object, ground);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    expectNear(seenByBall.normal, Vec3::up(), 1e-3f);  // from the ground toward the ball
    EXPECT_NEAR(seenByBall.point.y, 0.5f, 0.05f);
    EXPECT_EQ(groundCounts.lastCollision.rigidbody, rb);
    expectNear(groundCounts.lastCollision.normal, -Vec3::up(), 1e-3f);
}

TEST_F(PhysicsTest, BodyAtRestWritesNothingBackUntilItMoves) {
    SceneObject* o = object("Float", {0, 2, 0});
    // The child serves as a detector: any write to the parent's placement raises the child's
    // version, even one that stores the same position again.
    SceneObject* child = object("Child", {0, 2, 1}, o);
    sphere(o, 0.5f);
    Rigidbody* rb = body(o, false, /*gravity*/ false);
    tick(2);
    // Taken after two ticks, so that whatever the first ticks have to set up is not mistaken for a
    // write at rest.
    const uint32_t resting = child->placementVersion();
    tick(10);
    EXPECT_EQ(child->placementVersion(), resting) << "nothing moved, nothing written";
    rb->setVelocity({1, 0, 0});
    tick(5);
    EXPECT_GT(child->placementVersion(), resting);
    EXPECT_GT(o->position().x, 0.05f);
    rb->setVelocity({0, 0, 0});
    tick(1);
    o->setPosition({5, 2, 0});  // moved by code while at rest: the body follows and stays
    tick(3);
    expectNear(o->position(), {5, 2, 0}, 1e-4f);
    const uint32_t moved = child->placementVersion();
    tick(5);
    EXPECT_EQ(child->placementVersion(), moved);
    // The child was made 1 m along z from its parent and has to keep that distance after the jump.
    expectNear(child->position(), {5, 2, 1}, 1e-4f);
}

TEST_F(PhysicsTest, VelocityWrittenEachTickMovesBodyByVelocityTimesStep) {
    struct Pusher : Component {
        Rigidbody* rb = nullptr;
        // Sets the velocity from inside the tick, so it must take effect in the same tick's
        // simulation for the distances below to come out.
        void fixedUpdate() override { rb->setVelocity({3, 0, -1}); }
    };
    SceneObject* o = object("Mover", {0, 2, 0});
    sphere(o, 0.5f);
    Rigidbody* rb = body(o, false, /*gravity=*/false);
    o->addComponent<Pusher>()->rb = rb;
    tick();
    for (int i = 0; i < 10; ++i) {
        Vec3 before = o->position();
        tick();
        // At 0.02 s a tick, the velocity {3, 0, -1} gives {0.06, 0, -0.02}. The check is made for
        // each tick, so a lag or a loss of speed cannot average out.
        expectNear(o->position() - before, Vec3{3, 0, -1} * 0.02f, 1e-4f);
    }
}

TEST_F(PhysicsTest, ConstraintsFreezeRotationAndPosition) {
    Quat start = Quat::euler(0, 30, 0);
    SceneObject* frozen = object("Frozen", {0, 5, 0});
    frozen->setRotation(start);
    box(frozen, {1, 1, 1});
    Rigidbody* a = body(frozen, false, false);
    // Flags combine with |. All rotation is frozen but only the x axis of the position, so the
    // body may still move along y.
    a->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX;
    a->setAngularVelocity({0, 0, 3});
    SceneObject* spinning = object("Free", {5, 5, 0});
    spinning->setRotation(start);
    box(spinning, {1, 1, 1});
    Rigidbody* b = body(spinning, false, false);
    // The second body gets the same spin and torque without constraints. It shows that they are
    // strong enough to turn a free body, so the first one's stillness is due to the freeze.
    b->setAngularVelocity({0, 0, 3});

    for (int i = 0; i < 30; ++i) {
        a->addTorque({5, 5, 5});
        a->setVelocity({4, 1, 0});
        b->addTorque({5, 5, 5});
        tick();
    }
    // q and -q describe the same rotation, so the absolute value of the dot product is compared; 1
    // means the same orientation.
    EXPECT_NEAR(std::fabs(dot(frozen->rotation(), start)), 1.0f, 1e-5f);
    EXPECT_GT(angle(spinning->rotation(), start), 20.0f);
    EXPECT_NEAR(frozen->position().x, 0.0f, 1e-5f);               // X frozen
    EXPECT_NEAR(frozen->position().y, 5.0f + 30 * 0.02f, 1e-3f);  // Y free
}

TEST_F(PhysicsTest, ObjectMovedByCodeTeleportsItsBodyAndRotationSticks) {
    SceneObject* ground = object("Ground", {0, 0, 0});
    box(ground, {4, 1, 4});
    SceneObject* ball = object("Ball", {0, 1, 0});
    sphere(ball, 0.5f);
    Rigidbody* rb = body(ball);
    // Lets the ball settle first, so that the move below starts from a body in contact and at
    // rest.
    tick(20);
    ASSERT_NEAR(ball->position().y, 1.0f, 0.05f);

    // Off the ground: it falls from the new place instead of snapping back.
    ball->setPosition({10, 3, 0});
    tick();
    EXPECT_NEAR(ball->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(ball->position().y, 3.0f, 0.02f);
    tick(10);
    // Eleven ticks are 0.22 s, in which a body falls about 0.24 m from rest, to roughly y = 2.76.
    // A body that hung in the air after the move would fail here.
    EXPECT_LT(ball->position().y, 2.85f);

    // A moving player turned by code every tick keeps the code's rotation and its velocity.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    rb->useGravity = false;
    for (int i = 1; i <= 5; ++i) {
        rb->setVelocity({2, 0, 0});
        Quat turn = Quat::euler(0, 15.0f * float(i), 0);
        ball->setRotation(turn);
        float x = ball->position().x;
        tick();
        // Writing the rotation must not undo the velocity set just before it, nor may the
        // simulation write an older rotation back. Both are checked in the same tick.
        EXPECT_NEAR(std::fabs(dot(ball->rotation(), turn)), 1.0f, 1e-5f);
        EXPECT_NEAR(ball->position().x - x, 2 * 0.02f, 1e-4f);
    }

    // A static collider moved by code moves in the simulation too.
    ball->setPosition({0, 1, 0});
    // Clears the sideways speed left from the loop above, so the ball stays where it is put.
    rb->setVelocity({});
    rb->useGravity = true;
    tick(10);
    ASSERT_NEAR(ball->position().y, 1.0f, 0.05f);
    ground->setPosition({20, 0, 0});
    tick(30);
    // The ball was at rest and nobody touched it, yet it must start falling once its support is
    // gone. In 0.6 s it drops about 1.8 m, to well below y = 0.
    EXPECT_LT(ball->position().y, 0.0f);
}

TEST_F(PhysicsTest, CompoundBodyReportsTheChildColliderThatTouches) {
    SceneObject* left = object("LeftPad", {-2, 0, 0});
    box(left, {1, 1, 1});
    SceneObject* right = object("RightPad", {2, 0, 0});
    box(right, {1, 1, 1});
    Counts& leftCounts = counts();
    Counts& rightCounts = counts();
    record(left, leftCounts);
    record(right, rightCounts);

    SceneObject* table = object("Table", {0, 1.5f, 0});
    // The table has a body but no collider of its own. The colliders on its child legs belong to
    // that body and carry it.
    Rigidbody* rb = body(table);
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    SceneObject* leftLeg = object("LeftLeg", {-2, 1.5f, 0}, table);
    SceneObject* rightLeg = object("RightLeg", {2, 1.5f, 0}, table);
    box(leftLeg, {0.5f, 1, 0.5f});
    BoxCollider* rightBox = box(rightLeg, {0.5f, 1, 0.5f});
    tick(60);

    // A pad's top is at 0.5 and a leg is 1 high with the table's origin at its middle, so the
    // table stands at y = 1.
    EXPECT_NEAR(table->position().y, 1.0f, 0.05f);  // both legs stand on their pads
    // The reports name the leg that touched and not the table that holds the body. Each pad hears
    // of its own leg and of no other.
    EXPECT_EQ(leftCounts.others, std::vector<std::string>{"enter:LeftLeg"});
    EXPECT_EQ(rightCounts.others, std::vector<std::string>{"enter:RightLeg"});
    EXPECT_EQ(rightCounts.lastCollision.collider, rightBox);
    EXPECT_EQ(rightCounts.lastCollision.rigidbody, rb);
    EXPECT_EQ(rightBox->attachedRigidbody(), rb);
}

// --- triggers --------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterStayExitAcrossTicks) {
    SceneObject* zone = object("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}, true);
    // A kinematic body whose collider sits on a child object: the child and the body's object
    // both hear about it.
    SceneObject* visitor = object("Visitor", {-5, 0, 0});
    body(visitor, /*kinematic=*/true);
    SceneObject* feet = object("Feet", {-5, 0, 0}, visitor);
    sphere(feet, 0.5f);
    Counts& zoneCounts = counts();
    Counts& visitorCounts = counts();
    Counts& feetCounts = counts();
    record(zone, zoneCounts);
    record(visitor, visitorCounts);
    record(feet, feetCounts);

    // The visitor is still 5 m away from a zone that reaches 1 m to each side, so these ticks must
    // report nothing.
    tick(2);
    visitor->setPosition({0, 0, 0});
    tick(5);
    visitor->setPosition({0.5f, 0, 0});  // still inside
    tick(2);
    visitor->setPosition({5, 0, 0});
    tick(3);

    for (Counts* c : {&zoneCounts, &visitorCounts, &feetCounts}) {
        EXPECT_EQ(c->triggerEnter, 1);
        // The tick of the enter also gives a stay and the tick of the exit gives none: 5 ticks and
        // then 2 make 7.
        EXPECT_EQ(c->triggerStay, 7);  // one per tick overlapping
        EXPECT_EQ(c->triggerExit, 1);
        EXPECT_EQ(c->collisionEnter, 0);
    }
    // The zone hears of the object that carries the collider, which is the child, and not of the
    // parent with the body.
    EXPECT_EQ(zoneCounts.others, (std::vector<std::string>{"enter:Feet", "exit:Feet"}));
    EXPECT_EQ(visitorCounts.others, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTest, AStaticZoneMovedByCodeMeetsVisitorsAtItsNewPlaceOnly) {
    // A step leaves static colliders' bounding boxes as they were: a zone that code moves must
    // still be met where it now stands, and no longer where it stood.
    SceneObject* zone = object("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}, true);
    SceneObject* visitor = object("Visitor", {10, 0, 0});
    body(visitor, /*kinematic=*/true);
    sphere(visitor, 0.5f);
    SceneObject* stayer = object("Stayer", {0, 0, 0});
    body(stayer, /*kinematic=*/true);
    sphere(stayer, 0.5f);
    tick(2);
    Counts& zoneCounts = counts();
    // The recorder joins after the first overlap began, so the stayer's enter is not in the list,
    // while its exit still reaches the new recorder.
    record(zone, zoneCounts);
    zone->setPosition({10, 0, 0});
    tick(2);
    // The order matters too: within a tick, new overlaps are reported before ended ones.
    EXPECT_EQ(zoneCounts.others, (std::vector<std::string>{"enter:Visitor", "exit:Stayer"}));
}

TEST_F(PhysicsTest, TriggerNeedsARigidbodyOnOneSide) {
    SceneObject* zone = object("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}, true);
    SceneObject* rock = object("Rock", {0.5f, 0, 0});
    sphere(rock, 0.5f);
    Counts& zoneCounts = counts();
    record(zone, zoneCounts);
    tick(3);
    EXPECT_EQ(zoneCounts.triggerEnter, 0);  // two static colliders

    // The body is added to an object whose collider is already in the simulation, so the collider
    // must change from static to part of a body and the pair must then be found.
    body(rock, /*kinematic=*/true);
    tick(3);
    EXPECT_EQ(zoneCounts.triggerEnter, 1);
    EXPECT_EQ(zoneCounts.triggerStay, 3);
}

// Each way of ending an overlap gives one exit to the survivor; a side that is deactivated or
// destroyed hears nothing; a collider that is only disabled hears its own exit.
TEST_F(PhysicsTest, RemovingEitherSideEndsTheOverlapOnce) {
    enum class End { DisableVisitor, DeactivateVisitor, DestroyVisitor, DisableZone, DestroyZone };
    // The number of exits each side should hear, counted after the overlap has been ended in the
    // given way.
    struct Case {
        End end;
        int zoneExits, visitorExits;
    };
    const Case cases[] = {
        {End::DisableVisitor, 1, 1}, {End::DeactivateVisitor, 1, 0}, {End::DestroyVisitor, 1, 0},
        {End::DisableZone, 1, 1},    {End::DestroyZone, 0, 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(int(tc.end));
        SceneObject* zone = object("Zone", {0, 0, 0});
        BoxCollider* zoneBox = box(zone, {2, 2, 2}, true);
        SceneObject* visitor = object("Visitor", {0, 0, 0});
        SphereCollider* visitorBall = sphere(visitor, 0.5f);
        body(visitor, true);
        Counts& zoneCounts = counts();
        Counts& visitorCounts = counts();
        record(zone, zoneCounts);
        record(visitor, visitorCounts);
        // One of the two objects may be destroyed by the case, so the clean-up at the end goes
        // through these references and not through the plain pointers.
        Ref<SceneObject> zoneRef(zone), visitorRef(visitor);
        tick(2);
        ASSERT_EQ(zoneCounts.triggerEnter, 1);

        switch (tc.end) {
            case End::DisableVisitor:
                visitorBall->setEnabled(false);
                break;
            case End::DeactivateVisitor:
                visitor->setActive(false);
                break;
            case End::DestroyVisitor:
                world.destroy(visitor);
                break;
            case End::DisableZone:
                zoneBox->setEnabled(false);
                break;
            case End::DestroyZone:
                world.destroy(zone);
                break;
        }
        world.step(0);  // a frame without a physics tick: destruction happens at its end
        // Several more ticks, so that an exit reported twice or a stay that goes on would show up.
        tick(3);
        EXPECT_EQ(zoneCounts.triggerExit, tc.zoneExits);
        EXPECT_EQ(visitorCounts.triggerExit, tc.visitorExits);
        // Two ticks of overlap, heard by two sides, make 4 stays.
        EXPECT_EQ(zoneCounts.triggerStay + visitorCounts.triggerStay, 4);  // nothing after
        EXPECT_EQ(zoneCounts.triggerEnter, 1);

        for (SceneObject* o : {zoneRef.get(), visitorRef.get()}) world.destroy(o);
        tick();
        // Both objects of the case are gone, so the next one starts without leftovers that would
        // overlap its own.
        EXPECT_EQ(physics->colliderCount(), 0);
    }
}

TEST_F(PhysicsTest, HandlersMayDestroyAndDisableDuringReports) {
    SceneObject* zone = object("Zone", {0, 0, 0});
    box(zone, {4, 2, 2}, true);
    Counts& zoneCounts = counts();
    record(zone, zoneCounts);

    // A coin destroys itself when it enters; a gem switches its own collider off.
    SceneObject* coin = object("Coin", {-1, 0, 0});
    sphere(coin, 0.3f);
    body(coin, true);
    Counts& coinCounts = counts();
    // The destroy is deferred to the end of the frame, so the coin is still there while the rest
    // of this tick's reports are delivered.
    record(coin, coinCounts)->onEnter = [](Recorder& r, Collider&) {
        r.world().destroy(r.object());
    };
    SceneObject* gem = object("Gem", {1, 0, 0});
    SphereCollider* gemBall = sphere(gem, 0.3f);
    body(gem, true);
    Counts& gemCounts = counts();
    record(gem, gemCounts)->onEnter = [gemBall](Recorder&, Collider&) {
        gemBall->setEnabled(false);
    };

    tick();
    // The gem's exit comes in the same tick, after the tick's reports.
    EXPECT_EQ(gemCounts.triggerEnter, 1);
    // The collider was switched off during the enter, yet the stay of the same tick still arrives:
    // an overlap found by a tick is reported in full.
    EXPECT_EQ(gemCounts.triggerStay, 1);
    EXPECT_EQ(gemCounts.triggerExit, 1);
    EXPECT_EQ(zoneCounts.triggerEnter, 2);
    // The coin's object goes at the end of the frame: the zone hears its exit then.
    EXPECT_EQ(zoneCounts.triggerExit, 2);
    EXPECT_EQ(zoneCounts.others,
              (std::vector<std::string>{"enter:Coin", "enter:Gem", "exit:Gem", "exit:Coin"}));
    EXPECT_EQ(world.find("Coin"), nullptr);
    tick(2);
    EXPECT_EQ(zoneCounts.triggerExit, 2);
    // One stay each from the coin and the gem in the first tick, and none in the two ticks after.
    EXPECT_EQ(zoneCounts.triggerStay, 2);
}

// --- layers ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, LayerMatrixStopsContactsAndTriggers) {
    SceneObject* ground = object("Ground", {0, 0, 0});
    ground->setLayer(9);
    box(ground, {10, 1, 10});
    SceneObject* zone = object("Zone", {3, 3, 0});
    zone->setLayer(9);
    box(zone, {2, 2, 2}, true);
    Counts& groundCounts = counts();
    Counts& zoneCounts = counts();
    record(ground, groundCounts);
    record(zone, zoneCounts);

    // The ball starts at y = 1, exactly touching the ground's top face at 0.5, so contact exists
    // from the start and can then be taken away.
    SceneObject* ghost = object("Ghost", {0, 1, 0});
    ghost->setLayer(8);
    sphere(ghost, 0.5f);
    body(ghost);
    SceneObject* sprite = object("Sprite", {3, 3, 0});
    sprite->setLayer(8);
    sphere(sprite, 0.5f);
    body(sprite, true);
    tick(5);
    ASSERT_EQ(groundCounts.collisionEnter, 1);
    ASSERT_EQ(zoneCounts.triggerEnter, 1);

    // Switched off while touching: both pairs end and the ball falls through.
    physics->setLayerCollision(8, 9, false);
    // Set as 8 and 9 but read as 9 and 8: the matrix is symmetric.
    EXPECT_FALSE(physics->layerCollision(9, 8));
    tick(40);
    EXPECT_EQ(groundCounts.collisionExit, 1);
    EXPECT_EQ(zoneCounts.triggerExit, 1);
    // In 40 ticks, 0.8 s, a free ball falls about 3.1 m, so it has passed through the ground.
    EXPECT_LT(ghost->position().y, -1.0f);

    // A new body on a blocked layer never touches; one on another layer still does.
    SceneObject* late = object("Late", {3, 3, 0});
    late->setLayer(8);
    sphere(late, 0.5f);
    body(late, true);
    SceneObject* friendly = object("Friendly", {3, 3, 0});
    sphere(friendly, 0.5f);
    body(friendly, true);
    tick(2);
    EXPECT_EQ(zoneCounts.others.back(), "enter:Friendly");
    // The two enters are the sprite's and the friendly body's. The late one overlaps the zone just
    // as they do but is on the blocked layer.
    EXPECT_EQ(zoneCounts.triggerEnter, 2);

    PhysicsSettings settings;
    settings.gravity = {0, -1, 0};
    // The friendly body keeps the layer it was made with, which is 0. Ignoring the pair must end
    // its overlap with the zone as well, not just prevent new ones.
    settings.ignoredLayerPairs = {{0, 9}};
    physics->applySettings(settings);
    tick();
    EXPECT_EQ(zoneCounts.triggerExit, 2);
    expectNear(physics->gravity(), {0, -1, 0}, 0);
}

// --- queries ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapSphereIsExactPerShape) {
    // The distances decide the close cases. The box at {1.3, 1.3} has its corner at {0.8, 0.8},
    // 1.13 away, a miss; the turned box reaches 0.71 toward the query and hits at 0.79. The
    // spheres' centres are compared with 1.5: 1.45 hits, and 1.1 on both axes is 1.56, a miss.
    struct Case {
        const char* name;
        Collider::Shape shape;
        Vec3 position;
        Vec3 euler;
        float scale;
        bool hit;
    };
    // Query: radius 1 at the origin. Every miss has a bounding box that reaches the query.
    const Case cases[] = {
        {"box side", Collider::Shape::Box, {1.4f, 0, 0}, {}, 1, true},
        {"box corner gap", Collider::Shape::Box, {1.3f, 1.3f, 0}, {}, 1, false},
        {"turned box corner", Collider::Shape::Box, {1.5f, 0, 0}, {0, 45, 0}, 1, true},
        {"sphere", Collider::Shape::Sphere, {0, 1.45f, 0}, {}, 1, true},
        {"sphere diagonal gap", Collider::Shape::Sphere, {1.1f, 1.1f, 0}, {}, 1, false},
        {"scaled sphere", Collider::Shape::Sphere, {0, 0, 1.9f}, {}, 2, true},
        {"capsule side", Collider::Shape::Capsule, {1.35f, 0, 0}, {}, 1, true},
        {"capsule cap gap", Collider::Shape::Capsule, {1.0f, 1.6f, 0}, {}, 1, false},
        {"lying capsule", Collider::Shape::Capsule, {1.5f, 0, 0}, {0, 0, 90}, 1, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        SceneObject* o = object(tc.name, tc.position);
        o->setRotation(Quat::euler(tc.euler));
        o->setLocalScale(Vec3::one() * tc.scale);
        Collider* c = nullptr;
        switch (tc.shape) {
            case Collider::Shape::Box:
                c = box(o, {1, 1, 1});
                break;
            case Collider::Shape::Sphere:
                c = sphere(o, 0.5f);
                break;
            case Collider::Shape::Capsule: {
                auto* k = o->addComponent<CapsuleCollider>();
                k->radius = 0.4f;
                // The height includes the round caps, so the straight core is 1.2 long. In the cap
                // gap case its lower end is at {1, 1}, 1.41 from the query's centre, which leaves
                // 1.01 after the radius of 0.4: a miss by a hair.
                k->height = 2.0f;
                c = k;
                break;
            }
        }
        Collider* found[4] = {};
        // Runs with no tick since the object was made, turned and scaled, so the query must see
        // the current placement.
        int n = physics->overlapSphere({0, 0, 0}, 1.0f, found, 4);
        EXPECT_EQ(n, tc.hit ? 1 : 0);
        if (n == 1) {
            EXPECT_EQ(found[0], c);
        }
        // Removes the object at once. A deferred destroy would leave it in place for the next
        // case, as no step runs in this loop.
        world.destroyImmediate(o);
    }
}

TEST_F(PhysicsTest, OverlapSphereFillsCallerBufferInCreationOrder) {
    std::vector<Collider*> made;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 11; ++i) {
        SceneObject* o = object("Shape" + std::to_string(i), {float(i % 3) * 0.3f, 0, 0});
        // Shapes 0 to 7 are on layer 1 and 8 to 10 on layer 2. Of all of them just number 3 is a
        // trigger.
        o->setLayer(i < 8 ? 1 : 2);
        Collider* c = i % 2 ? static_cast<Collider*>(sphere(o, 0.2f, /*trigger=*/i == 3))
                            : static_cast<Collider*>(box(o, {0.3f, 0.3f, 0.3f}));
        // Starts disabled, so the order of enabling can be made the opposite of the order of
        // creation.
        c->setEnabled(false);
        made.push_back(c);
        objects.push_back(o);
    }
    // Enabled in reverse: the order of results is still the order the colliders were made.
    for (int i = 10; i >= 0; --i) made[size_t(i)]->setEnabled(true);

    Collider* found[10] = {};
    // Eleven shapes are in reach but the buffer holds ten. The result is the number written, not
    // the number found, and it is the last made that is left out.
    ASSERT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, found, 10), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(found[i], made[size_t(i)]) << i;

    Collider* some[3] = {};
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, some, 3, LayerMask::layer(2)), 3);
    EXPECT_EQ(some[0], made[8]);
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, found, 10, LayerMask::layer(1)), 8);
    // Layer 1 holds eight shapes, and leaving out the one trigger makes seven.
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, found, 10, LayerMask::layer(1),
                                     QueryTriggers::Ignore),
              7);
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, found, 10, LayerMask::none()), 0);

    // A moved object is found at its new place without a physics tick.
    objects[0]->setPosition({50, 0, 0});
    objects[1]->setActive(false);
    // Of the eleven, one has moved away and one is inactive, so nine remain and the first of them
    // is now number 2.
    ASSERT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f, found, 10), 9);
    EXPECT_EQ(found[0], made[2]);
    EXPECT_EQ(physics->overlapSphere({50, 0, 0}, 0.1f, found, 10), 1);
}

// The near faces fix the expected distances: the ball's at z = 4, the wall's at z = 9.5, and the
// post's side at x = 1.5.
TEST_F(PhysicsTest, RaycastFindsNearestHit) {
    SceneObject* wall = object("Wall", {0, 0, 10});
    box(wall, {4, 4, 1});
    SceneObject* ball = object("Ball", {0, 0, 5});
    ball->setLayer(3);
    sphere(ball, 1.0f);
    SceneObject* post = object("Post", {2, 0, 3});
    auto* capsule = post->addComponent<CapsuleCollider>();
    capsule->radius = 0.5f;

    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        LayerMask mask;
        const char* hit;  // null: no hit
        float distance;
        Vec3 normal;
    };
    // Two cases reach past plain distance. The direction of length 2 still gives 9.5, so distances
    // are in world units and not in multiples of the direction. The ray that starts in the middle
    // of the ball passes out of it without a hit and meets the wall 4.5 further on.
    const Case cases[] = {
        {"ball first", {0, 0, 0}, {0, 0, 1}, 100, LayerMask::all(), "Ball", 4, {0, 0, -1}},
        {"mask skips ball",
         {0, 0, 0},
         {0, 0, 2},
         100,
         ~LayerMask::layer(3),
         "Wall",
         9.5f,
         {0, 0, -1}},
        {"too short", {0, 0, 0}, {0, 0, 1}, 3.9f, LayerMask::all(), nullptr, 0, {}},
        {"capsule side", {0, 0, 3}, {1, 0, 0}, 100, LayerMask::all(), "Post", 1.5f, {-1, 0, 0}},
        {"from inside ball", {0, 0, 5}, {0, 0, 1}, 100, LayerMask::all(), "Wall", 4.5f, {0, 0, -1}},
        {"miss", {0, 10, 0}, {0, 0, 1}, 100, LayerMask::all(), nullptr, 0, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        RaycastHit hit;
        bool any = physics->raycast(tc.origin, tc.direction, tc.maxDistance, tc.mask, hit);
        ASSERT_EQ(any, tc.hit != nullptr);
        // Where no hit is expected, the hit record is not looked at.
        if (!any) continue;
        EXPECT_EQ(hit.collider->object()->name(), tc.hit);
        EXPECT_NEAR(hit.distance, tc.distance, 1e-4f);
        expectNear(hit.normal, tc.normal, 1e-4f);
        expectNear(hit.point, tc.origin + tc.direction.normalized() * tc.distance, 1e-4f);
    }
}

// --- content ---------------------------------------------------------------------------------

TEST(PhysicsContent, LayerMaskReadsBitsOrLayerLists) {
    struct Case {
        const char* json;
        bool ok;
        uint32_t value;
    };
    // A number is taken as the bits themselves, so -1 sets all 32. A list names layers by index:
    // 0, 2 and 31 give 1 + 4 + 0x80000000. Index 32 and the number 4294967296 are just out of
    // range, and text is refused both as an entry and on its own.
    const Case cases[] = {
        {"5", true, 5u},       {"-1", true, 0xFFFFFFFFu}, {"[0, 2, 31]", true, 0x80000005u},
        {"[]", true, 0u},      {"[32]", false, 0},        {"[\"Water\"]", false, 0},
        {"\"all\"", false, 0}, {"4294967296", false, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.json);
        std::vector<std::string> errors;
        LoadContext ctx;
        ctx.errors = &errors;
        // Starts from a value that no case expects, so a read that succeeds without writing the
        // mask, as it might for the empty list, is caught.
        LayerMask mask{123};
        EXPECT_EQ(FieldCodec<LayerMask>::read(Json::parse(tc.json), mask, ctx), tc.ok);
        // A failed read must leave a message behind, and a good one must leave none.
        EXPECT_EQ(errors.empty(), tc.ok);
        if (tc.ok) {
            EXPECT_EQ(mask.value, tc.value);
        }
    }
}

}  // namespace
