// Stations used the way a player uses them: the player's collider walks into a zone, out of it
// and back, and the physics step's trigger reports drive the stations through their relays. Each
// sequence checks what a player who walked away (and came back) must find: a converter that
// asks no more of a player who left, a purchase point that charges only the rest, a market door
// that closes behind the player. The trace notes each enter and exit of the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"
#include "tests/stack/stack_test_world.h"

namespace {

using namespace stacktest;
using stations::ObjectTrigger;

const Vec3 kAway{-10, 0, 0};

struct ZoneWorld : StackWorld {
    TraceScope trace;

    ZoneWorld() {
        world.addSystem<PhysicsSystem>();
        player->setPosition(kAway);
        auto* body = player->addComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        player->addComponent<SphereCollider>()->radius = 0.4f;
    }

    /// A zone of 2 x 2 x 2 at `at`.
    SceneObject* zone(const std::string& name, Vec3 at) {
        SceneObject* o = world.createObject(name);
        o->setPosition(at);
        auto* box = o->addComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        return o;
    }
    /// A station zone with its relay; `enter` and `exit` are bound to its events.
    template <class Station>
    Station* station(const std::string& name, Vec3 at) {
        SceneObject* o = zone(name, at);
        auto* relay = o->addComponent<ObjectTrigger>();
        relay->targetTag = "Player";
        auto* s = o->addComponent<Station>();
        relay->TriggerEnter.addListener([s] { s->TriggerEnter(); });
        relay->TriggerExit.addListener([s] { s->TriggerExit(); });
        return s;
    }
    /// The player steps to `to` and stays there for `seconds`.
    void walk(Vec3 to, float seconds = 0.05f) {
        player->setPosition(to);
        run(seconds);
    }
    /// The zone events of the trace, as "enter Zone" / "exit Zone", for the player only.
    std::vector<std::string> zoneEvents() const {
        std::vector<std::string> out;
        for (const auto& e : Trace::get().events()) {
            const std::string ev = e.value("ev", "");
            if (ev != "zone_enter" && ev != "zone_exit") continue;
            EXPECT_EQ(e.value("who", ""), "player");
            out.push_back((ev == "zone_enter" ? "enter " : "exit ") + e.value("zone", ""));
        }
        return out;
    }
};

// A converter of logs with room for 3: the player brings 8, walks out while the first batch is
// on its way, and comes back later.
TEST(ZoneSequence, AConverterTakesNoMoreFromAPlayerWhoLeftUntilTheyComeBack) {
    ZoneWorld w;
    const Vec3 at{4, 0, -6};
    auto* taker = w.station<stations::Taker>("Machine", at);
    taker->takerType = ResourceType::Type1;
    taker->CounterText.reset(
        w.world.createObject("Count", taker->object())->addComponent<engine::ui::Text>());
    for (int i = 0; i < 3; ++i)
        taker->TakerPositions.push_back(w.world.createObject("Slot", taker->object()));
    taker->ConvertingSpeed = 0.5f;
    taker->ConverterObj.reset(w.world.createObject("Mouth", taker->object()));
    auto prefabs = std::make_unique<stations::GiverPrefabs_Data>();
    for (auto& p : prefabs->Prefabs)
        p = w.variable<frame::GameObjectVariable>(
            frame::GameObjectRef{w.library.findTemplate("item"), {}});
    auto* giver = w.world.createObject("Output")->addComponent<stations::Giver>();
    giver->giverType = giver->collectableType = ResourceType::woodWithoutBark;
    giver->giverPrefabs = prefabs.get();
    giver->isGeneratingWithResource = true;
    for (int i = 0; i < 20; ++i)
        giver->SpesificPositionsList.push_back(w.world.createObject("Spot", giver->object()));
    taker->isTakerAndGiver = true;
    taker->giver.reset(giver);
    int converted = 0;
    taker->OnConverted.addListener([&] {
        ++converted;
        giver->GiftGenerate();
    });
    w.carry(ResourceType::Type1, 8);
    ASSERT_EQ(w.counter(ResourceType::Type1), 8);

    w.walk(at, 0.15f);  // in: a batch of 3 starts, one item every 0.1 s
    w.walk(kAway);      // out before the batch has left the stack
    w.run(3.0f);        // the batch lands and is converted; nothing more is asked for
    EXPECT_EQ(converted, 3) << "the items in flight arrive and are converted";
    EXPECT_EQ(w.counter(ResourceType::Type1), 5) << "the converter pulled logs off a player "
                                                    "who walked away";
    EXPECT_EQ(w.list(ResourceType::Type1).size(), 5u);

    w.walk(at, 0.5f);  // back: another batch
    EXPECT_EQ(w.counter(ResourceType::Type1), 2);
    w.run(4.0f);  // staying: each conversion asks for a refill, which takes the last two
    EXPECT_EQ(w.counter(ResourceType::Type1), 0);
    EXPECT_EQ(converted, 8);
    EXPECT_EQ(w.zoneEvents(),
              (std::vector<std::string>{"enter Machine", "exit Machine", "enter Machine"}));
}

// A point that costs 5 bark-less logs: the player pays 2 (all they carry), leaves, fetches more
// and comes back: the point takes the 3 it still lacks, once.
TEST(ZoneSequence, APartPaidPurchasePointTakesOnlyTheRestOnTheNextVisit) {
    ZoneWorld w;
    const Vec3 at{6, 0, 2};
    auto* point = w.station<stations::PurchasableItem>("Point", at);
    point->Price = 5;
    point->purchasableType = ResourceType::woodWithoutBark;
    int bought = 0;
    point->OnPurchasedEvent.addListener([&] { ++bought; });
    w.carry(ResourceType::woodWithoutBark, 2);

    w.walk(at, 1.0f);
    EXPECT_EQ(w.counter(ResourceType::woodWithoutBark), 0);
    EXPECT_EQ(point->runtimePrice, 3);
    w.walk(kAway);
    w.carry(ResourceType::woodWithoutBark, 6);

    w.walk(at, 1.5f);
    EXPECT_TRUE(point->isPurchased);
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(point->runtimePrice, 0);
    EXPECT_EQ(w.counter(ResourceType::woodWithoutBark), 3) << "the point charged more than the "
                                                              "rest of its price";
    w.walk(kAway);
    w.walk(at, 1.0f);  // a bought point takes nothing
    EXPECT_EQ(w.counter(ResourceType::woodWithoutBark), 3);
}

// The market hall's door: open while the player stands in it, closed once they leave, open again
// when they come back.
TEST(ZoneSequence, TheMarketDoorOpensOnEnterAndClosesOnLeave) {
    ZoneWorld w;
    SceneObject* panel = w.world.createObject("MarketPanel");
    panel->setActive(false);
    w.market->MarketPanel.reset(panel);
    SceneObject* hall = w.world.createObject("Market");
    SceneObject* doorObject = w.zone("Door", {0, 0, 8});
    doorObject->setParent(hall);
    auto* door = doorObject->addComponent<stations::DoorTrigger>();
    door->useTag = true;
    door->targetTag = "Player";
    SceneObject* crab = w.world.createObject("Crab");  // not the player: the door ignores it
    crab->addComponent<Rigidbody>()->isKinematic = true;
    crab->addComponent<SphereCollider>();

    std::vector<bool> open;
    crab->setPosition({0, 0, 8});
    w.run(0.05f);
    open.push_back(panel->activeSelf());
    for (Vec3 to : {Vec3{0, 0, 8}, kAway, Vec3{0.5f, 0, 8}, kAway}) {
        w.walk(to);
        open.push_back(panel->activeSelf());
    }
    EXPECT_EQ(open, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(w.zoneEvents(), (std::vector<std::string>{"enter Market/Door", "exit Market/Door",
                                                        "enter Market/Door", "exit Market/Door"}));
}

}  // namespace
