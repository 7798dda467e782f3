/*
 * Drives navigation through whole scenes: a builder function places surfaces and obstacles,
 * loading the scene makes the mesh from them, and agents added afterwards walk it while the world
 * is stepped by 0.02 s at a time. Each test gets its own world and navigation system, and its
 * scene has to be loaded before agents are placed or paths are asked for. Most tests share one
 * island scene, so their numbers refer to its layout. The last test loads scenes repeatedly
 * against a cache directory and checks whether the mesh was built or read back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

/// A world whose one scene is made by `build`; the mesh is built as the scene loads.
class NavTest : public testing::Test {
  protected:
    // Added before a test calls load(), since the mesh is made during loading and the system has
    // to be there by then.
    void SetUp() override { nav = world.addSystem<NavigationSystem>(world); }
    // The resolver ignores the scene name it is given, so `build` is used whatever is loaded. A
    // test may call this again to load another scene into the same world.
    bool load(std::function<void(World&)> build) {
        world.setSceneBuilder([build](const std::string&) { return build; });
        return world.loadSceneNow("Test");
    }
    // The centre is lowered by half the height so that the top face lies at the object's own y:
    // with size.y = 0.2 the centre is at -0.1 and the walkable top at 0.
    static SceneObject* surface(World& w, const char* name, Vec3 at, Vec3 size) {
        auto* o = w.createObject(name);
        o->setPosition(at);
        auto* s = o->addComponent<NavSurface>();
        s->size = size;
        s->center = {0, -size.y / 2, 0};
        return o;
    }
    static SceneObject* obstacle(World& w, Vec3 at, Vec3 size) {
        auto* o = w.createObject("Wall");
        o->setPosition(at);
        o->addComponent<NavObstacle>()->size = size;
        return o;
    }
    // The object is placed before the agent component is added, so the agent starts out at `p` and
    // not at the origin.
    NavMeshAgent* agentAt(Vec3 p) {
        auto* o = world.createObject("Agent");
        o->setPosition(p);
        return o->addComponent<NavMeshAgent>();
    }
    /// Steps until the agent has no path or `seconds` pass; returns the seconds taken.
    float runUntilArrived(NavMeshAgent* agent, float seconds,
                          const std::function<void()>& eachFrame = {}) {
        // Counts simulated time, not wall time. An agent without a path gives 0 with no step made.
        // `eachFrame` also runs after the step that ends the path, so a callback cannot assume
        // there still is one.
        float t = 0;
        for (; t < seconds && agent->hasPath(); t += 0.02f) {
            world.step(0.02f);
            if (eachFrame) eachFrame();
        }
        return t;
    }

    World world;
    NavigationSystem* nav = nullptr;
};

/// The island: 20 x 20 m around the origin with a 12 m wall across its middle, and a separate
/// 4 x 4 m islet at x = 30.
void island(World& w) {
    auto* ground = w.createObject("Ground");
    auto* s = ground->addComponent<NavSurface>();
    s->size = {20, 0.2f, 20};
    s->center = {0, -0.1f, 0};
    auto* wall = w.createObject("Wall");
    wall->setPosition({0, 0, 0});
    // Covers x -6..6 and z -0.5..0.5, which leaves a 4 m gap at either end of the 20 m ground.
    wall->addComponent<NavObstacle>()->size = {12, 2, 1};
    auto* islet = w.createObject("Islet");
    islet->setPosition({30, 0, 0});
    // Spans x 28..32, so 18 m of nothing separate it from the island's edge at x = 10.
    auto* t = islet->addComponent<NavSurface>();
    t->size = {4, 0.2f, 4};
    t->center = {0, -0.1f, 0};
}

TEST_F(NavTest, AgentWalksAroundAnObstacleToItsDestination) {
    ASSERT_TRUE(load(island));
    ASSERT_TRUE(nav->hasMesh());
    auto* agent = agentAt({0, 0, -5});
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->setDestination({0, 0, 5}));
    EXPECT_TRUE(agent->hasPath());
    world.step(0.02f);
    const float first = agent->remainingDistance();
    // Around a wall corner the shortest way is about 7.5 m to (6, -0.5), 1 m past the end and 7.5
    // m back to (0, 5): 16 m before any clearance for the agent.
    EXPECT_GT(first, 15.0f);  // around the wall's end, not the 10 m straight line
    float last = first;
    int frames = 0;
    float maxSpeed = 0;
    const float took = runUntilArrived(agent, 20.0f, [&] {
        const Vec3 p = agent->object()->position();
        // A failed ASSERT leaves only this lambda, so the walk itself goes on to its end.
        ASSERT_FALSE(std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f)
            << "inside the wall at " << p.x << ", " << p.z;
        maxSpeed = std::max(maxSpeed, agent->velocity().length());
        // Compares twice a second (25 frames of 0.02 s), so progress has to be steady over half a
        // second but not from frame to frame.
        if (++frames % 25 == 0 && agent->hasPath()) {
            const float now = agent->remainingDistance();
            EXPECT_LT(now, last);
            last = now;
        }
    });
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(took, 20.0f);
    EXPECT_GT(took, first / agent->speed);  // never faster than its speed
    EXPECT_LE(maxSpeed, agent->speed + 0.01f);
    EXPECT_LT(distance(agent->object()->position(), {0, 0, 5}), 0.2f);
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavTest, AgentAcceleratesAndTurnsTowardItsVelocity) {
    ASSERT_TRUE(load(island));
    auto* agent = agentAt({-8, 0, -5});
    agent->acceleration = 2;
    agent->angularSpeed = 90;
    agent->setDestination({8, 0, -5});  // straight along +x
    for (int i = 0; i < 25; ++i) world.step(0.02f);
    EXPECT_NEAR(agent->velocity().length(), 1.0f, 0.15f);  // 0.5 s at 2 m/s^2
    // The agent started facing +z and turns at most 90 degrees a second toward +x.
    EXPECT_NEAR(agent->object()->eulerAngles().y, 45.0f, 3.0f);
    // Another second brings the total to 1.5 s. At 90 degrees a second that would be 135 degrees,
    // so the turn has to end at the direction of travel.
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(agent->object()->eulerAngles().y, 90.0f, 1.0f);
}

TEST_F(NavTest, StoppingDistanceAndIsStopped) {
    ASSERT_TRUE(load(island));
    auto* agent = agentAt({-8, 0, -5});
    agent->stoppingDistance = 2;
    agent->setDestination({4, 0, -5});
    agent->isStopped = true;
    // A stopped agent stands still for a full second but keeps its path, which is what lets it go
    // on below without a new destination.
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(agent->object()->position().x, -8.0f, 0.05f);
    EXPECT_TRUE(agent->hasPath());
    agent->isStopped = false;
    runUntilArrived(agent, 10.0f);
    EXPECT_FALSE(agent->hasPath());
    const float gap = 4.0f - agent->object()->position().x;
    // With a stopping distance of 2 the agent may come up to a metre closer than asked, but may
    // stop at most 5 cm early.
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 2.05f);
}

TEST_F(NavTest, UnreachableDestinations) {
    ASSERT_TRUE(load(island));
    auto* agent = agentAt({-5, 0, -5});
    // Far from any mesh: refused.
    EXPECT_FALSE(agent->setDestination({100, 0, 100}));
    EXPECT_FALSE(agent->hasPath());
    // On the islet, which no path reaches: a partial path to the nearest reachable point.
    ASSERT_TRUE(agent->setDestination({30, 0, 0}));
    runUntilArrived(agent, 20.0f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
    const Vec3 p = agent->object()->position();
    EXPECT_GT(p.x, 8.5f);  // at the island's east shore (eroded by the agent radius)
    EXPECT_LT(p.x, 10.0f);
    std::vector<Vec3> corners;
    bool partial = false;
    // A partial path still counts as success; only the flag tells the caller that the end was not
    // reached.
    EXPECT_TRUE(nav->calculatePath({0, 0, -5}, {30, 0, 0}, corners, &partial));
    EXPECT_TRUE(partial);
}

TEST_F(NavTest, SurfacesFollowTheirObjectsPlacement) {
    ASSERT_TRUE(load([](World& w) {
        // A 2 x 10 strip, turned 90 degrees and scaled twice: it covers x -10..10, z -2..2.
        auto* strip = surface(w, "Strip", {0, 1, 0}, {2, 0.2f, 10});
        strip->setLocalRotation(Quat::euler(0, 90, 0));
        strip->setLocalScale({2, 1, 2});
    }));
    Vec3 hit;
    // Inside the strip only if its rotation is applied: unturned it would cover x -2..2 and z
    // -10..10, and the next query at z = 8 would hit instead.
    EXPECT_TRUE(nav->samplePosition({8, 1, 0}, 0.1f, hit));
    EXPECT_NEAR(hit.y, 1.0f, 0.15f);
    EXPECT_FALSE(nav->samplePosition({0, 1, 8}, 0.5f, hit));
    auto* agent = agentAt({-8, 1, 0});
    ASSERT_TRUE(agent->setDestination({8, 1, 0}));
    runUntilArrived(agent, 10.0f);
    EXPECT_NEAR(agent->object()->position().x, 8.0f, 0.2f);
}

TEST_F(NavTest, WarpAndManualMovesTeleportTheAgent) {
    ASSERT_TRUE(load(island));
    auto* agent = agentAt({-5, 0, -5});
    // There is no mesh near this point, so the warp is refused.
    EXPECT_FALSE(agent->warp({50, 0, 50}));
    ASSERT_TRUE(agent->warp({5, 0, 5}));
    EXPECT_NEAR(agent->object()->position().x, 5.0f, 1e-3f);
    // Moves the object directly, without warp(). The path asked for next has to start from here
    // and not from the place of the last warp.
    agent->object()->setPosition({-5, 0, 5});
    ASSERT_TRUE(agent->setDestination({-3, 0, 5}));
    runUntilArrived(agent, 5.0f);
    EXPECT_LT(distance(agent->object()->position(), {-3, 0, 5}), 0.2f);
}

TEST_F(NavTest, WithoutSurfacesAgentsStayAndWarnOnce) {
    // Captures from before the load, so a warning given while loading is counted as well.
    LogCapture capture;
    ASSERT_TRUE(load([](World& w) { w.createObject("Empty"); }));
    EXPECT_FALSE(nav->hasMesh());
    auto* a = agentAt({1, 0, 1});
    auto* b = agentAt({2, 0, 2});
    EXPECT_FALSE(a->setDestination({5, 0, 5}));
    EXPECT_FALSE(b->setDestination({5, 0, 5}));
    for (int i = 0; i < 10; ++i) world.step(0.02f);
    EXPECT_EQ(a->object()->position(), (Vec3{1, 0, 1}));
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    // Two agents, two refused destinations and ten steps still add up to one warning.
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
}

TEST_F(NavTest, AgentsSurviveARebuildAndKeepTheirPath) {
    ASSERT_TRUE(load(island));
    auto* agent = agentAt({-8, 0, -5});
    ASSERT_TRUE(agent->setDestination({8, 0, -5}));
    // After 0.4 s the agent is under way, so the rebuild happens in the middle of its walk. No
    // destination is set again afterwards.
    for (int i = 0; i < 20; ++i) world.step(0.02f);
    ASSERT_TRUE(nav->build());
    EXPECT_TRUE(agent->isOnNavMesh());
    runUntilArrived(agent, 10.0f);
    EXPECT_LT(distance(agent->object()->position(), {8, 0, -5}), 0.2f);
    // Disabled agents leave the crowd and come back when enabled.
    agent->setEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    agent->setEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
}

}  // namespace

namespace {

void islandWithIsletAt(World& w, float x) {
    island(w);
    // Runs inside the scene builder, so the mesh is made with the islet already at its new place.
    w.find("Islet")->setPosition({x, 0, 0});
}

std::vector<Vec3> pathAcross(const NavigationSystem& nav) {
    std::vector<Vec3> corners;
    nav.calculatePath({0, 0, -5}, {0, 0, 5}, corners);
    return corners;
}

TEST_F(NavTest, MeshIsCachedByItsInputsAndAStaleOrDamagedCacheIsBuiltAgain) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-navcache-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id would turn the first load into a
    // cache hit.
    fs::remove_all(dir);
    nav->cacheDirectory = dir;
    using Source = NavigationSystem::MeshSource;

    ASSERT_TRUE(load(island));
    EXPECT_EQ(nav->lastSource(), Source::Built);
    const fs::path file = dir / "navmesh-Test.bin";
    ASSERT_TRUE(fs::exists(file));
    const int polygons = nav->polygonCount();
    const std::vector<Vec3> path = pathAcross(*nav);
    // A straight path has just two corners, so more than two means that it bends.
    ASSERT_GT(path.size(), 2u);  // around the wall

    ASSERT_TRUE(load(island));
    EXPECT_EQ(nav->lastSource(), Source::Cache);
    EXPECT_EQ(nav->polygonCount(), polygons);
    EXPECT_EQ(pathAcross(*nav), path);

    // Other content (the islet moved): the cached mesh is not for it.
    ASSERT_TRUE(load([](World& w) { islandWithIsletAt(w, 40); }));
    EXPECT_EQ(nav->lastSource(), Source::Built);
    ASSERT_TRUE(load([](World& w) { islandWithIsletAt(w, 40); }));
    EXPECT_EQ(nav->lastSource(), Source::Cache);

    struct Damage {
        // `what` names the case in failure messages; `apply` edits the file's bytes in place.
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a byte of the mesh changed", [](std::string& b) { b[b.size() - 3] ^= 0x5a; }},
        {"not a mesh at all", [](std::string& b) { b = "{\"hello\": 1}"; }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    // Each round starts from an intact file, because the second load of the round before has read
    // it successfully.
    for (const Damage& d : damages) {
        std::string bytes;
        {
            // The inner scope closes the reader before the same file is written.
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        d.apply(bytes);
        // The temporary stream is flushed and closed at the end of this statement, so the load
        // below sees the damaged bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        LogCapture quiet;
        ASSERT_TRUE(load([](World& w) { islandWithIsletAt(w, 40); })) << d.what;
        EXPECT_EQ(nav->lastSource(), Source::Built) << d.what;
        ASSERT_TRUE(load([](World& w) { islandWithIsletAt(w, 40); })) << d.what;
        EXPECT_EQ(nav->lastSource(), Source::Cache) << d.what << ": written again";
    }
    fs::remove_all(dir);
}

}  // namespace
