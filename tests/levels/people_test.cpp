// The island's walkers: ten spawned at start, each walking on the navigation mesh from one
// random point to the next, the choices following the run's seed.
#include <map>
#include <string>

#include "ambient_test_world.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "levels/people_manager.h"
#include "levels/random_people.h"

namespace ambienttest {
namespace {

// Builds small islands from JSON text and watches the walkers on them frame by frame. Each walker
// template is written to a file first, then a scene is loaded whose manager refers to the
// templates by name and to the points and the parent object by path. The tests read a walker's
// destination before and after a frame: a different object means that it arrived and drew a new
// one. The navigation system's request counter shows how often paths are asked for. Tests that
// depend on the random draws set the seed before the world is made, so that spawning follows it
// too.
const char* kWalker = R"({"name": "%s", "components": [
    {"type": "NavMeshAgent", "speed": 4, "acceleration": 20, "radius": 0.3},
    {"type": "RandomPeople"}]})";

std::string walkerTemplate(const std::string& name) {
    std::string text = kWalker;
    // The placeholder is replaced as plain text, two characters long, and only its first
    // occurrence. If it were missing, find() would return npos and replace() would throw.
    text.replace(text.find("%s"), 2, name);
    return text;
}

/// A 20 x 20 m walkable square, `points` destination points and a people manager.
void loadIsland(AmbientWorld& w, const std::vector<Vec3>& points,
                const std::vector<std::string>& templates) {
    std::string pointObjects, pointPaths, templateNames;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string name = "P" + std::to_string(i);
        // Yields entries such as {"name": "P0", "position": [3.000000, 0.000000, 3.000000]}, with
        // a comma before each entry but the first. The explicit std::string is needed because two
        // character pointers cannot be added.
        pointObjects += (i ? ", " : "") + std::string(R"({"name": ")") + name +
                        R"(", "position": [)" + std::to_string(points[i].x) + ", " +
                        std::to_string(points[i].y) + ", " + std::to_string(points[i].z) + "]}";
        // The points are children of the Points object, so the manager's list has to name them by
        // path, as in "Points/P0".
        pointPaths += (i ? ", " : "") + std::string("\"Points/") + name + "\"";
    }
    for (size_t i = 0; i < templates.size(); ++i) {
        // File name and object name are the same, which lets a test tell from a walker's name
        // which template it came from.
        w.write("templates/" + templates[i] + ".json", walkerTemplate(templates[i]));
        templateNames += (i ? ", \"" : "\"") + templates[i] + "\"";
    }
    // The ground is 0.2 thick and centred at -0.1, so its top lies at -0.1 + 0.1 = 0, the height
    // of the corner points.
    w.loadScene(R"([
      {"name": "Ground", "components": [{"type": "NavSurface", "size": [20, 0.2, 20],
                                         "center": [0, -0.1, 0]}]},
      {"name": "Points", "children": [)" +
                pointObjects + R"(]},
      {"name": "People"},
      {"name": "Manager", "components": [{"type": "PeopleManager", "peoplePrefabs": [)" +
                templateNames + R"(], "points": [)" + pointPaths +
                R"(], "PeopleParent": "People"}]}
    ])");
}

// The corners lie 3 units inside the edge of the square, and neighbours are 14 units apart, so a
// walker near one corner cannot be mistaken for one near another.
const std::vector<Vec3> kCorners = {{-7, 0, -7}, {7, 0, -7}, {7, 0, 7}, {-7, 0, 7}};

TEST(PeopleManager, SpawnsTenWalkersAtItsPointsWhateverItsLists) {
    struct Case {
        std::vector<Vec3> points;
        std::vector<std::string> templates;
    };
    // One point must serve all ten walkers in the first case; the second case offers four points
    // and two templates to draw from.
    const Case cases[] = {{{{3, 0, 3}}, {"Walker"}}, {kCorners, {"Walker", "Runner"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        AmbientWorld w;
        loadIsland(w, c.points, c.templates);
        w.frame();
        auto* manager = levels::PeopleManager::Instance();
        ASSERT_EQ(manager, w.world.find("Manager")->getComponent<levels::PeopleManager>());
        EXPECT_EQ(manager->peopleCount, 10);
        ASSERT_EQ(manager->peopleList.size(), 10u);
        EXPECT_EQ(w.world.find("People")->children().size(), 10u);
        std::map<std::string, int> byTemplate;
        for (auto& walker : manager->peopleList) {
            ASSERT_TRUE(walker);
            EXPECT_EQ(walker->parent(), w.world.find("People"));
            ++byTemplate[walker->name()];
            bool atPoint = false;
            // The tolerance of half a unit leaves room for a first step in the frame of the spawn.
            for (Vec3 p : c.points) atPoint = atPoint || distance(walker->position(), p) < 0.5f;
            EXPECT_TRUE(atPoint) << "spawned at a point";
            EXPECT_TRUE(walker->getComponent<levels::RandomPeople>()->destination);
        }
        EXPECT_EQ(byTemplate.size(), c.templates.size()) << "both templates are drawn";
    }
}

/// Runs the island for `seconds`; returns, per walker, how many times it arrived (picked a
/// new destination while within 2 units of the old one). Fails on any other change.
std::vector<int> walk(AmbientWorld& w, float seconds) {
    auto* manager = levels::PeopleManager::Instance();
    std::vector<levels::RandomPeople*> walkers;
    for (auto& o : manager->peopleList) walkers.push_back(o->getComponent<levels::RandomPeople>());
    std::vector<int> arrivals(walkers.size(), 0);
    for (int f = 0; f < int(seconds / kFrame); ++f) {
        // The destinations are noted before the frame, since the walkers may replace them while it
        // runs.
        std::vector<SceneObject*> before;
        for (auto* r : walkers) before.push_back(r->destination.get());
        w.frame();
        for (size_t i = 0; i < walkers.size(); ++i) {
            // Identity is compared, not position. If the same point were drawn again it would not
            // count, so the result is a lower bound on the arrivals.
            if (walkers[i]->destination.get() == before[i]) continue;
            // The walker's position is taken after the frame and measured against the old
            // destination, which catches a walker that gives up its goal on the way.
            EXPECT_LT(distance(walkers[i]->object()->position(), before[i]->position()), 2.0f);
            ++arrivals[i];
        }
    }
    return arrivals;
}

TEST(RandomPeople, WalkersReachTheirDestinationsAndPickNewOnes) {
    Random::seed(11);
    AmbientWorld w;
    loadIsland(w, kCorners, {"Walker"});
    const std::vector<int> arrivals = walk(w, 40);
    // The longest leg is the diagonal, about 19.8 units, which takes roughly 5 s at speed 4, so 40
    // s leaves ample room for three arrivals.
    for (size_t i = 0; i < arrivals.size(); ++i) EXPECT_GE(arrivals[i], 3) << "walker " << i;
    for (auto& o : levels::PeopleManager::Instance()->peopleList) {
        EXPECT_TRUE(o->getComponent<NavMeshAgent>()->isOnNavMesh());
        EXPECT_LE(std::abs(o->position().x), 10.0f);
        EXPECT_LE(std::abs(o->position().z), 10.0f);
    }
}

TEST(RandomPeople, AWalkerAsksForItsPathOnlyWhenItsDestinationChanges) {
    Random::seed(11);
    AmbientWorld w;
    loadIsland(w, kCorners, {"Walker"});
    auto* nav = w.world.system<NavigationSystem>();
    ASSERT_NE(nav, nullptr);
    w.frame();
    auto* manager = levels::PeopleManager::Instance();
    std::vector<levels::RandomPeople*> walkers;
    for (auto& o : manager->peopleList) walkers.push_back(o->getComponent<levels::RandomPeople>());
    int64_t changes = 0;
    // Counting starts after the first frame, so the requests made up to then are left out.
    const int64_t requestsBefore = nav->pathRequests();
    for (int f = 0; f < int(20 / kFrame); ++f) {
        std::vector<SceneObject*> before;
        for (auto* r : walkers) before.push_back(r->destination.get());
        w.frame();
        for (size_t i = 0; i < walkers.size(); ++i)
            if (walkers[i]->destination.get() != before[i]) ++changes;
    }
    ASSERT_GT(changes, 10) << "the walkers arrive and go on";
    // One request per new destination (made in the frame after it was drawn), none between.
    const int64_t requests = nav->pathRequests() - requestsBefore;
    // A request follows its draw by one frame. A draw just before the window adds a request to it,
    // and one in the last frame loses its request, so each walker can shift the count by one
    // either way. With ten walkers, 40 changes allow 30 to 50 requests.
    EXPECT_GE(requests, changes - int64_t(walkers.size()));
    EXPECT_LE(requests, changes + int64_t(walkers.size()));

    // A destination point that moves is asked for again; one that stays is not.
    SceneObject* goal = walkers[0]->destination.get();
    const int64_t still = nav->pathRequests();
    w.frame();
    // Walkers may happen to arrive in this frame too, so its requests serve as the baseline for
    // the frame after the move.
    const int64_t afterStill = nav->pathRequests() - still;
    // The shift of half a unit keeps the point on the walkable square, at x = 7.5 at most.
    goal->setPosition(goal->position() + Vec3{0.5f, 0, 0});
    const int64_t moved = nav->pathRequests();
    w.frame();
    // Several walkers can share the moved point, so the count may rise by more than one.
    EXPECT_GE(nav->pathRequests() - moved, afterStill + 1);
}

TEST(RandomPeople, ARefusedRequestIsAskedAgain) {
    AmbientWorld w;
    // The only point is far off the walkable square: the walkers stand there, off the mesh,
    // and every request is refused.
    loadIsland(w, {{60, 0, 60}}, {"Walker"});
    auto* nav = w.world.system<NavigationSystem>();
    ASSERT_NE(nav, nullptr);
    w.frame();
    const int64_t before = nav->pathRequests();
    w.run(0.5f);
    // Ten walkers ask once per frame, and one round of ten is allowed to be missing: 30 frames
    // need at least 290 requests.
    EXPECT_GE(nav->pathRequests() - before, int64_t(0.5f / kFrame) * 10 - 10)
        << "each walker asks again every frame";
}

TEST(RandomPeople, TheSeedDecidesEveryWalk) {
    auto run = [](uint32_t seed) {
        // The seed is set before the world exists, so the draws made while spawning repeat as
        // well.
        Random::seed(seed);
        AmbientWorld w;
        loadIsland(w, kCorners, {"Walker", "Runner"});
        w.run(15);
        std::vector<Vec3> at;
        for (auto& o : levels::PeopleManager::Instance()->peopleList) at.push_back(o->position());
        return at;
    };
    const std::vector<Vec3> first = run(5);
    // The positions are compared exactly: the same seed and the same fixed frames must repeat the
    // walk to the last bit.
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
}

TEST(RandomPeople, WithoutPointsOrAgentNothingFails) {
    AmbientWorld w;
    w.loadScene(R"([{"name": "Walker", "components": [{"type": "RandomPeople"}]}])");
    // No manager in the scene: the accessor makes an empty one, which spawns nothing.
    w.run(0.2f);
    auto* walker = w.world.find("Walker")->getComponent<levels::RandomPeople>();
    EXPECT_FALSE(walker->destination);
    EXPECT_FALSE(walker->agent);
    auto* manager = levels::PeopleManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The name tells the manager made on demand from the one in the test scenes, which is called
    // Manager.
    EXPECT_EQ(manager->object()->name(), "PeopleManager");
    EXPECT_EQ(manager->peopleCount, 0);
    EXPECT_EQ(walker->object()->position(), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace ambienttest
