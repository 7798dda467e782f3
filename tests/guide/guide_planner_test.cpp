// The hint planner's choice in small islands: a store that wants bark-less logs, a debarker
// behind a purchase point, a tree and a trash point, with the carried stack set per case.
#include "guide/guide_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "goals/goal_chain.h"
#include "goals/goal_tracker.h"
#include "helpers/helper.h"
#include "helpers/helper_post.h"
#include "player/tree_health.h"
#include "stack/trash_controller.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;

struct Island : StationWorld {
    // One counter for each kind, at the position kindIndex gives. The stack holds pointers to
    // these same variables, so writing a Value here changes what the islander carries.
    std::array<frame::IntVariable*, 7> counts{};
    frame::FloatVariable* health = variable<frame::FloatVariable>(3.0f);
    stations::Taker* store = nullptr;
    stations::PurchasableItem* point = nullptr;
    SceneObject* machine = nullptr;
    stations::Taker* debarker = nullptr;
    SceneObject* tree = nullptr;
    SceneObject* trash = nullptr;
    guide::GuidePlanner* planner = nullptr;

    // Builds the smallest island with a real choice: the store wants bark-less logs, and the only
    // thing that makes them is hidden behind an unpaid purchase point.
    Island() {
        for (size_t k = 0; k < counts.size(); ++k) {
            counts[k] = variable<frame::IntVariable>(0);
            stack->CurrentCollectedCounts[k] = counts[k];
        }
        store = world.createObject("Store")->addComponent<stations::Taker>();
        store->object()->setPosition({-6, 0, 0});
        store->takerType = ResourceType::woodWithoutBark;
        store->MaxTakerCount = 8;

        point = world.createObject("Point")->addComponent<stations::PurchasableItem>();
        point->object()->setPosition({6, 0, 0});
        point->purchasableType = ResourceType::Type1;
        point->Price = 5;
        // This is the amount still to be paid, which buy() sets to 0. With 5 logs carried the
        // point is affordable, with 2 it is not.
        point->runtimePrice = 5;
        // The machine is a child of its point, which gives it the path "Point/Debarker" and lets
        // the planner tell what a purchase would bring.
        machine = world.createObject("Debarker", point->object());
        machine->setActive(false);  // shown when bought
        debarker = machine->addComponent<stations::Taker>();
        debarker->takerType = ResourceType::Type1;
        debarker->MaxTakerCount = 8;
        auto* output = world.createObject("Output", machine)->addComponent<stations::Giver>();
        output->collectableType = ResourceType::woodWithoutBark;
        // This link joins what the machine takes, Type1, to what it gives, bark-less logs. Without
        // it nothing would show that buying the point helps the store.
        debarker->giver.reset(output);

        tree = world.createObject("Tree");
        tree->setPosition({0, 0, 9});
        tree->addComponent<player::TreeHealth>()->maxHealth = health;
        trash = world.createObject("Trash");
        trash->setPosition({0, 0, -9});
        trash->addComponent<stack::TrashController>();

        planner = world.createObject("Planner")->addComponent<guide::GuidePlanner>();
        planner->carrier.reset(player);
        // One frame lets the components start on the finished island before a test changes it.
        frame();
    }
    // The count of a kind and the total must agree, as both describe the same stack. The count is
    // set while the total is added to, so call this once per kind.
    void carry(ResourceType kind, int n) {
        counts[size_t(frame::kindIndex(kind))]->Value = n;
        stack->TotalCollectedCount += n;
    }
    /// A hired helper that carries what the debarker makes (to the store): it waits for the
    /// debarker while that is not bought.
    void hireHelperForTheDebarker() {
        SceneObject* postObject = world.createObject("HelperPost");
        auto* post = postObject->addComponent<helpers::HelperPost>();
        auto* h = world.createObject("Helper", postObject)->addComponent<helpers::Helper>();
        // The helper is fully wired, from the debarker's output to the store, before it is hired.
        h->source.reset(debarker->giver.get());
        h->destinations.push_back({engine::Ref<stations::Taker>(store), {}});
        post->helper.reset(h);
        h->Hire();
        // The post and the helper were created after the planner's first frame, so it has to look
        // through the scene again to know of them.
        planner->rescan();
    }
    // Sets the state after a purchase directly. The carried logs are not spent, so a test can buy
    // and still have them for the debarker.
    void buy() {
        point->isPurchased = true;
        point->runtimePrice = 0;
        machine->setActive(true);
    }
};

struct Case {
    const char* name;
    std::function<void(Island&)> setUp;
    guide::Place place;
    const char* target;  // scene path
};

TEST(GuidePlanner, ChoosesTheNextUsefulPlace) {
    // The rows change as little as possible. Two logs against a price of 5 send the islander to
    // the tree, five to the point. When the store wants plain logs, five no longer lead to the
    // point, because its product is not needed; a hired helper waiting for that product is the one
    // change that makes the point first again.
    const Case cases[] = {
        {"a full stack goes to the machine that takes what is carried",
         [](Island& i) {
             i.buy();
             i.carry(ResourceType::Type1, 10);
         },
         guide::Place::Machine, "Point/Debarker"},
        {"a full stack that nothing takes goes to the trash",
         [](Island& i) {
             i.buy();
             i.carry(ResourceType::Plank, 10);
         },
         guide::Place::Trash, "Trash"},
        {"an affordable point that makes what the level needs",
         [](Island& i) { i.carry(ResourceType::Type1, 5); }, guide::Place::Purchase, "Point"},
        {"logs for a point that is not affordable yet come from the tree",
         [](Island& i) { i.carry(ResourceType::Type1, 2); }, guide::Place::Tree, "Tree"},
        {"carried goods the store wants go to the ship",
         [](Island& i) {
             i.buy();
             i.carry(ResourceType::woodWithoutBark, 8);
         },
         guide::Place::Store, "Store"},
        {"logs the store wants come from the tree while nobody waits for the debarker",
         [](Island& i) {
             i.store->takerType = ResourceType::Type1;
             i.carry(ResourceType::Type1, 5);
         },
         guide::Place::Tree, "Tree"},
        {"a hired helper waiting for the debarker: its point comes first",
         [](Island& i) {
             i.store->takerType = ResourceType::Type1;
             i.carry(ResourceType::Type1, 5);
             i.hireHelperForTheDebarker();
         },
         guide::Place::Purchase, "Point"},
        {"nothing to do: the trees", [](Island& i) { i.store->isFull = true; }, guide::Place::Tree,
         "Tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an island of its own, since the set-up functions alter the store, the
        // purchase and the stack.
        Island island;
        c.setUp(island);
        island.planner->refresh();
        const guide::Plan& plan = island.planner->plan();
        EXPECT_EQ(plan.place, c.place);
        // This has to stop the test when no object was chosen, because the next line follows the
        // reference.
        ASSERT_NE(plan.object.get(), nullptr);
        EXPECT_EQ(plan.object->path(), c.target);
    }
}

TEST(GuidePlanner, RecomputesOnlyWhenWhatItReadsChanges) {
    Island island;
    island.carry(ResourceType::Type1, 5);
    // The result tells whether a new plan was made: true for the changed stack, false when asked
    // again with nothing altered.
    EXPECT_TRUE(island.planner->refresh());
    EXPECT_EQ(island.planner->plan().place, guide::Place::Purchase);
    EXPECT_FALSE(island.planner->refresh());  // nothing changed
    island.buy();                             // the purchase: the debarker takes the logs
    EXPECT_TRUE(island.planner->refresh());
    // The same five logs now lead to the machine itself, since the point no longer needs paying
    // and its debarker accepts them.
    EXPECT_EQ(island.planner->plan().object.get(), island.machine);
    EXPECT_EQ(
        std::string(guide::placeLabel(island.planner->plan().place, island.planner->plan().kind)),
        "去剥皮机");
}

TEST(GuidePlanner, SaysWhenTheNextStepAdvancesTheGoal) {
    // The islander carries bark-less logs for the store: a goal of such deliveries is advanced
    // by the trip, a goal of buying a machine is not, until the next step is the purchase.
    struct GoalCase {
        const char* event;
        std::vector<ResourceType> kinds;
        std::string match;
        // Selects the load, and with it the next step: five logs make it the purchase, eight
        // bark-less logs the trip to the store.
        bool buyFirst;
        bool advances;
    } cases[] = {
        {"delivered", {ResourceType::woodWithoutBark}, "", false, true},
        {"delivered", {ResourceType::Plank}, "", false, false},
        {"purchased", {}, "Point", false, false},
        {"purchased", {}, "Point", true, true},
        {"purchased", {}, "Sawmill", true, false},
    };
    // A goal of buying "Point" is advanced only in the row where the plan leads there; with goods
    // for the store in hand the same goal gives false. A goal for "Sawmill" stays false even on
    // the way to a purchase, because the path "Point" does not contain that word.
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.match);
        Island island;
        goals::GoalChain chain;
        goals::GoalStep step;
        step.id = "goal";
        step.text = "goal";
        step.event = c.event;
        step.kinds = c.kinds;
        step.match = c.match;
        step.target = 3;
        // The reward must not be 0: a goal without one fails the chain's check, and a chain with a
        // problem offers no goal to compare with.
        step.money = 10;
        chain.goals = {step};
        // The single goal is both the start and the section that repeats, which makes the chain
        // complete.
        chain.first = chain.repeatFrom = "goal";
        chain.onLoaded();
        auto* tracker = island.world.createObject("Goals")->addComponent<goals::GoalTracker>();
        tracker->chain = &chain;
        // The tracker starts in this frame, so its chain has to be set before it.
        island.frame();
        if (c.buyFirst)
            island.carry(ResourceType::Type1, 5);  // the logs the point costs: go and pay
        else
            island.carry(ResourceType::woodWithoutBark, 8);
        island.planner->refresh();
        EXPECT_EQ(island.planner->plan().place,
                  c.buyFirst ? guide::Place::Purchase : guide::Place::Store);
        EXPECT_EQ(island.planner->plan().goal, c.advances);
    }
}

}  // namespace

namespace {

// Distance on the ground from c to the segment a-b; heights are ignored. The nearest point is
// found by projecting c onto the line and limiting t to 0..1, so beyond an end the distance to
// that end counts. If a and b coincide, t is 0 and the division is skipped. From (12, 0.3) to (-6,
// 0) in x and z, the pad at (6, 0) gives t of about 0.33 and a distance of about 0.2.
float segmentDistance(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c) {
    const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
    const float t =
        len2 > 0 ? std::clamp(((c.x - a.x) * dx + (c.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    const float px = a.x + dx * t - c.x, pz = a.z + dz * t - c.z;
    return std::sqrt(px * px + pz * pz);
}

// While the items leave into the trash the hint stays there: following a line that moved on would
// walk off the trash point and stop the throw-away half-way.
TEST(GuidePlanner, StaysOnTheTrashWhileTheItemsLeave) {
    Island island;
    island.buy();
    // Nothing on this island takes planks, so ten of them leave the trash as the only place to go.
    island.carry(ResourceType::Plank, 10);
    island.planner->refresh();
    ASSERT_EQ(island.planner->plan().place, guide::Place::Trash);
    // Only this flag holds the plan. The counts below change as they would half-way through, which
    // would otherwise be a reason to plan again.
    island.stack->isTrashing = true;
    island.counts[size_t(frame::kindIndex(ResourceType::Plank))]->Value = 4;
    // Count and total are written directly because carry() would add to the total instead of
    // lowering it.
    island.stack->TotalCollectedCount = 4;
    // Time passes as well, so the hint must hold through running frames and not just through one
    // call.
    island.run(2.0f);
    EXPECT_FALSE(island.planner->refresh());
    EXPECT_EQ(island.planner->plan().place, guide::Place::Trash);
    island.stack->isTrashing = false;
    island.counts[size_t(frame::kindIndex(ResourceType::Plank))]->Value = 0;
    island.stack->TotalCollectedCount = 0;
    // With the flag cleared and the stack empty the planner is free again, and the trash has
    // nothing left to offer.
    island.run(2.0f);
    island.planner->refresh();
    EXPECT_NE(island.planner->plan().place, guide::Place::Trash) << "done: on to the next place";
}

// The hint's way goes around the pads that would spend or throw away what is carried, and
// straight to the one it leads to.
TEST(GuidePlanner, TheWayGoesAroundPadsItDoesNotLeadTo) {
    struct Case {
        const char* name;
        engine::Vec3 from, to;
        const char* target;  // scene path, or empty
        engine::Vec3 avoided;
        bool straight;
    };
    // The first straight line would pass about 0.2 from the purchase point and the second right
    // across the trash. The third ends on the pad itself, where a detour would keep the islander
    // from ever arriving.
    const Case cases[] = {
        {"past a purchase point on the way to the store",
         {12, 0, 0.3f},
         {-6, 0, 0},
         "Store",
         {6, 0, 0},
         false},
        {"past the trash point", {0, 0, -15}, {0, 0, -3}, "", {0, 0, -9}, false},
        {"to the purchase point it leads to", {12, 0, 0}, {6, 0, 0}, "Point", {6, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Island island;
        std::vector<engine::Vec3> way;
        // An empty path means a way to a bare position. With no target object, no pad is exempt
        // from being avoided.
        const SceneObject* target = *c.target ? island.world.find(c.target) : nullptr;
        island.planner->routeTo(c.from, target, c.to, way);
        // Both ends are read next, so a shorter way has to stop the test here. They must equal the
        // given positions exactly; only the points between them may be chosen.
        ASSERT_GE(way.size(), 2u);
        EXPECT_EQ(way.front(), c.from);
        EXPECT_EQ(way.back(), c.to);
        if (c.straight) {
            // Two points are one straight leg. The clearance check below is skipped for this case,
            // since the way is meant to reach the pad.
            EXPECT_EQ(way.size(), 2u);
            continue;
        }
        // Whole legs are measured, not just the corners, because a leg between two corners that
        // are far enough away can still cut across the pad. One percent is allowed for rounding,
        // as a leg may run exactly at the clearance.
        for (size_t i = 0; i + 1 < way.size(); ++i)
            EXPECT_GE(segmentDistance(way[i], way[i + 1], c.avoided),
                      island.planner->padClearance * 0.99f)
                << "segment " << i;
    }
}

}  // namespace
