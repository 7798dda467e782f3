// The drone: its countdown in steps of 1/60 game second, its physics-tick flight and collecting
// it with a tap.
#include "levels/drone.h"

#include <cmath>
#include <string>

#include "ambient_test_world.h"
#include "engine/core/trace.h"
#include "engine/physics/tap_target.h"

namespace ambienttest {
namespace {

class DroneTest : public testing::Test {
  protected:
    void SetUp() override {
        // Bursts clear themselves away when they carry a Destroy.
        world.write("templates/Boom.json",
                    R"({"name": "Boom", "components": [{"type": "Destroy"}]})");
        world.write("templates/Spark.json",
                    R"({"name": "Spark", "components": [{"type": "Destroy"}]})");
        // The camera looks along +z at the drone, which flies away from it along z.
        world.loadScene(R"([
          {"name": "Camera", "tag": "MainCamera", "position": [0, 5, -10],
           "components": [{"type": "Camera"}]},
          {"name": "A", "position": [0, 5, 0]},
          {"name": "B", "position": [0, 5, 2]},
          {"name": "Drone", "position": [3, 1, 3],
           "components": [
             {"type": "Drone", "droneMesh": "Drone/Mesh", "explosionParticle": ["Boom", "Spark"],
              "pointA": "A", "pointB": "B", "speed": 0.05},
             {"type": "TapTarget",
              "OnTap": [{"target": "Drone", "component": "Drone", "op": "Collect"}]}],
           "children": [{"name": "Mesh", "active": false,
                         "components": [{"type": "SphereCollider", "radius": 0.6,
                                         "isTrigger": true}]}]}
        ])");
        drone = world.world.find("Drone")->getComponent<levels::Drone>();
        mesh = world.world.find("Drone/Mesh");
        drone->object()->setPosition({0, 5, 0});
    }
    void TearDown() override { Trace::get().close(); }
    int effects() const {
        int n = 0;
        for (auto* r : world.world.roots()) n += r->name() == "Boom" || r->name() == "Spark";
        return n;
    }
    /// Runs frames of `dt` until the drone shows (or `limit` frames pass); returns the frames
    /// run.
    int framesUntilShown(int limit, float dt = kFrame) {
        int n = 0;
        while (!drone->move && n < limit) {
            world.frame(dt);
            ++n;
        }
        return n;
    }

    AmbientWorld world;
    levels::Drone* drone = nullptr;
    SceneObject* mesh = nullptr;
};

TEST_F(DroneTest, CountsGameTimeHiddenThenFliesToBAndWaitsUntilItsCountdownRunsOut) {
    // From 0 the countdown rises by 0.01 every 1/60 s: 2500 steps, about 41.7 game seconds
    // hidden, whatever the frame length (here 50 frames a second).
    const int hidden = framesUntilShown(4000);
    EXPECT_NEAR(float(hidden) * kFrame, 2500.0f / 60.0f, 2 * kFrame);
    EXPECT_TRUE(mesh->activeSelf());
    EXPECT_EQ(drone->object()->position(), (Vec3{0, 5, 0})) << "shown in the frame tick, "
                                                               "moved from the next physics tick";

    // Each physics tick flies at most `speed`; the drone stops at B and waits there, visible.
    int flying = 0;
    float furthest = 0;
    while (drone->move && flying < 1000) {
        const float z = drone->object()->position().z;
        world.frame(0.05f);  // two or three physics ticks per frame
        const float step = drone->object()->position().z - z;
        if (drone->move) {
            EXPECT_LE(step, 0.05f * float(world.world.physicsTicksLastFrame()) + 1e-4f);
        }
        furthest = std::max(furthest, drone->object()->position().z);
        ++flying;
    }
    EXPECT_FLOAT_EQ(furthest, 2.0f);
    // 25 / 0.05: 500 steps of 1/60 s, about 8.3 game seconds of flight.
    EXPECT_NEAR(float(flying) * 0.05f, 500.0f / 60.0f, 0.1f);
    EXPECT_FALSE(mesh->activeSelf());
    EXPECT_EQ(drone->object()->position(), (Vec3{0, 5, 0})) << "back at A";
    EXPECT_LT(drone->rewardTime, 0.0f);
    EXPECT_EQ(effects(), 0) << "running out is not a collection";
}

TEST_F(DroneTest, ShowsAfterTheSameGameTimeAt30And120FramesASecond) {
    for (const float dt : {1.0f / 30.0f, 1.0f / 120.0f}) {
        SCOPED_TRACE(dt);
        drone->rewardTime = 0;
        const int hidden = framesUntilShown(12000, dt);
        EXPECT_NEAR(float(hidden) * dt, 2500.0f / 60.0f, 2 * dt);
        drone->Collect();
    }
}

TEST_F(DroneTest, ShowsInTheFrameTickItsCountdownReaches25) {
    drone->rewardTime = 24.995f;
    world.frame();
    EXPECT_TRUE(drone->move);
    EXPECT_TRUE(mesh->activeSelf());
    EXPECT_EQ(drone->object()->position().z, 0.0f);
    world.frame();
    EXPECT_GT(drone->object()->position().z, 0.0f);
}

TEST_F(DroneTest, TapOnTheFlyingDroneCollectsItOnce) {
    Trace::get().openInMemory();
    drone->rewardTime = 24.995f;
    world.frame();
    world.run(0.3f);
    ASSERT_TRUE(drone->move);
    // A tap beside the drone does nothing.
    world.frame(kFrame, true, {60, 200});
    world.frame(kFrame, false);
    EXPECT_TRUE(drone->move);

    world.frame(kFrame, true, {360, 640});
    EXPECT_FALSE(drone->move);
    EXPECT_EQ(drone->rewardTime, 0.0f);
    EXPECT_FALSE(mesh->activeSelf());
    EXPECT_EQ(drone->object()->position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(effects(), 1);
    int collected = 0;
    for (auto& e : Trace::get().events())
        if (e["ev"] == "drone_collected") {
            ++collected;
            EXPECT_EQ(e.size(), 3u) << "no fields beside t, frame and ev: " << e.dump();
        }
    EXPECT_EQ(collected, 1);

    // Hidden, it cannot be tapped; the countdown starts again from 0 (0.01 every 1/60 s).
    world.frame(kFrame, false);
    world.frame(kFrame, true, {360, 640});
    EXPECT_EQ(effects(), 1);
    EXPECT_NEAR(drone->rewardTime, 0.01f * std::floor(2 * kFrame * 60.0f), 0.0101f);
    world.run(drone->explosionLifetime + 0.1f);
    EXPECT_EQ(effects(), 0) << "the burst is removed once it has played";
}

TEST_F(DroneTest, CollectWithoutEffectsStillHidesTheDrone) {
    drone->explosionParticle.clear();
    drone->rewardTime = 24.995f;
    world.frame();
    drone->Collect();
    world.frame();
    EXPECT_FALSE(drone->move);
    EXPECT_FALSE(mesh->activeSelf());
    EXPECT_EQ(effects(), 0);
}

}  // namespace
}  // namespace ambienttest
