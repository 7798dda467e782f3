// Purchase points, the relays and zones, and the content checks of the stations.
#include <algorithm>
#include <string>

#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "stations/purchasable_item.h"
#include "stations/station_report.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using stations::PurchasableItem;

// Checks three things around the stations: paying off a purchase point, passing trigger and
// collision contacts on through relays and zones, and reporting broken station content. Points are
// paid with DecreasePrice, and the results are read from the label, the mesh, the events and the
// trace. Relays and zones have their contact handlers called directly, so no physics step is
// needed. The last test loads a deliberately broken template and compares the problems found with
// the expected ones.
struct PointWorld : StationWorld {
    engine::ui::Text* label = nullptr;
    SceneObject* mesh = nullptr;
    // Each call overwrites label and mesh, so they belong to the point made last. A test with
    // several points must copy them before making another. Fields changed after this call have to
    // be set before the first frame if the start-up is to see them.
    PurchasableItem* point(int32_t price, bool meshStart = false) {
        SceneObject* o = station("Point");
        auto* p = o->addComponent<PurchasableItem>();
        p->Price = price;
        p->purchasableType = frame::ResourceType::woodWithoutBark;
        label = world.createObject("Price", o)->addComponent<engine::ui::Text>();
        p->text.reset(label);
        mesh = world.createObject("Machine", o);
        p->Mesh.reset(mesh);
        p->showMeshStart = variable<frame::BoolVariable>(meshStart);
        p->meshFXEnable = true;
        return p;
    }
};

TEST(PurchasePoint, PriceCountsDownToTheOnePurchase) {
    PointWorld w;
    PurchasableItem* p = w.point(3);
    int bought = 0;
    p->OnPurchasedEvent.addListener([&] { ++bought; });
    w.frame();
    EXPECT_EQ(w.label->text, "3");
    EXPECT_FALSE(w.mesh->activeSelf());
    p->TriggerEnter();
    // Entering a point that is for sale makes it the one the player's stack is paying for.
    EXPECT_EQ(w.stack->currentPurchaseItem.get(), p);
    Trace::get().openInMemory();
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        p->DecreasePrice();
        texts.push_back(w.label->text);
    }
    // The price reaching exactly 0 blanks the label instead of showing "0".
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "1", ""}));
    EXPECT_TRUE(p->isPurchased);
    EXPECT_EQ(bought, 1);
    EXPECT_TRUE(w.mesh->activeSelf());
    std::vector<int> prices;
    bool purchasedTraced = false;
    for (auto& e : Trace::get().events()) {
        if (e["ev"] == "pay") {
            prices.push_back(e["price"]);
            EXPECT_EQ(e["point"], "Point");
            // The number behind woodWithoutBark, the kind this world's points are paid in.
            EXPECT_EQ(e["kind"], 5);
        }
        // Stays true once the event has been seen, whatever events follow it.
        purchasedTraced = purchasedTraced || (e["ev"] == "purchased" && e["point"] == "Point");
    }
    Trace::get().close();
    // The trace holds the price left after the payment: starting from 3, the first entry is 2 and
    // the last is 0.
    EXPECT_EQ(prices, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(purchasedTraced);
    const auto paths = stations::StationReport::purchasedPoints();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Point"), paths.end());
    // A second payment running on lowers the price below 0 without buying again.
    p->DecreasePrice();
    EXPECT_EQ(w.label->text, "-1");
    EXPECT_EQ(bought, 1);
    // Entering a bought point starts nothing.
    w.stack->currentPurchaseItem.reset();
    p->TriggerEnter();
    EXPECT_EQ(w.stack->currentPurchaseItem.get(), nullptr);
}

// A price of 1 makes a single payment the purchase, and the mesh is shown from the start, so only
// its scale changes.
TEST(PurchasePoint, PopsTo110PercentAndBack) {
    PointWorld w;
    PurchasableItem* p = w.point(1, true);
    w.frame();
    EXPECT_TRUE(w.mesh->activeSelf());
    p->DecreasePrice();
    // Stops around the peak of the pop, at scale 1.1. Another 0.62 s, 0.94 s in all, brings it
    // back to 1.
    w.run(0.32f);
    EXPECT_NEAR(w.mesh->localScale().x, 1.1f, 1e-4f);
    w.run(0.62f);
    EXPECT_NEAR(w.mesh->localScale().y, 1.0f, 1e-4f);
}

TEST(PurchasePoint, AuthoredBoughtFiresAtStartAndStayFiresOnlyWhenBought) {
    PointWorld w;
    PurchasableItem* forSale = w.point(4);
    PurchasableItem* bought = w.point(4);
    // The label now belongs to the second point, the bought one.
    engine::ui::Text* boughtLabel = w.label;
    // The flag and the listeners are set before the first frame, since the purchase event fires
    // during start-up and a later listener would miss it.
    bought->isPurchased = true;
    int fired = 0, stays = 0;
    bought->OnPurchasedEvent.addListener([&] { ++fired; });
    bought->OnStayEvent.addListener([&] { ++stays; });
    forSale->OnStayEvent.addListener([&] { ++stays; });
    w.frame();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(boughtLabel->text, "");
    forSale->TriggerStay();
    bought->TriggerStay();
    // Both points add to the same counter, so a stay event from the unsold one as well would make
    // it 2.
    EXPECT_EQ(stays, 1);
}

// --- relays and zones ----------------------------------------------------------------------------

struct CountingZone : stations::TriggerEvents {
    // Counts the calls that get through the layer filter of the base class.
    int enters = 0, exits = 0;
    void TriggerEnter(SceneObject*) override { ++enters; }
    void TriggerExit(SceneObject*) override { ++exits; }
};

TEST(Zones, RelayFiltersByTagAndRemembersTheLastObject) {
    StationWorld w;
    w.world.addSystem<PhysicsSystem>();
    SceneObject* o = w.world.createObject("Relay");
    auto* relay = o->addComponent<stations::ObjectTrigger>();
    relay->targetTag = "Player";
    int enters = 0, exits = 0;
    relay->TriggerEnter.addListener([&] { ++enters; });
    relay->TriggerExit.addListener([&] { ++exits; });
    auto* playerShape = w.player->addComponent<SphereCollider>();
    SceneObject* crab = w.world.createObject("Crab");
    auto* crabShape = crab->addComponent<SphereCollider>();
    // The crab lacks the wanted tag, so it neither raises the event nor replaces the remembered
    // object.
    relay->onTriggerEnter(*crabShape);
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(relay->triggeredObject.get(), nullptr);
    relay->onTriggerEnter(*playerShape);
    relay->onTriggerExit(*playerShape);
    relay->onTriggerExit(*crabShape);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // Leaving does not clear the remembered object; it still names the player after both exits.
    EXPECT_EQ(relay->triggeredObject.get(), w.player);

    // A layer-filtered zone with an empty mask never calls its operations.
    auto* zone = o->addComponent<CountingZone>();
    // The mask is still empty, so this call is not counted. Once layer 0 is let in, the next enter
    // and exit each count once, which gives 1 and 1 rather than 2 enters.
    zone->onTriggerEnter(*playerShape);
    zone->tagetLayer = LayerMask::layer(0);
    zone->onTriggerEnter(*playerShape);
    zone->onTriggerExit(*playerShape);
    EXPECT_EQ(zone->enters, 1);
    EXPECT_EQ(zone->exits, 1);
}

// The flag turns on with the contact, survives the stay calls and turns off at the exit.
TEST(Zones, PatchUnlockerRecordsContact) {
    StationWorld w;
    w.world.addSystem<PhysicsSystem>();
    auto* patch = w.world.createObject("Patch")->addComponent<stations::PatchUnlocker>();
    patch->useTag = true;
    patch->targetTag = "Player";
    Collision contact;
    contact.object = w.player;
    patch->onCollisionEnter(contact);
    EXPECT_TRUE(patch->isInside);
    patch->onCollisionStay(contact);
    EXPECT_TRUE(patch->isInside);
    patch->onCollisionExit(contact);
    EXPECT_FALSE(patch->isInside);
}

// --- content checks ------------------------------------------------------------------------------

TEST(StationContent, BrokenStationsAreNamedByFileObjectAndField) {
    StationWorld w;  // registers the types
    ContentFolder bad(std::vector<std::pair<std::string, std::string>>{
        {"templates/Broken.json", R"({"name": "Broken", "children": [
        {"name": "Five", "components": [{"type": "Giver", "giverType": "Type3"}]},
        {"name": "Train", "components": [{"type": "Giver", "giverType": "Type1", "isTrainWood": true,
            "MaxGiftCount": 7, "pos_List_TrainWood_1": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]],
            "pos_List_TrainWood_2": [[0,0,0],[1,0,0],[2,0,0],[3,0,0],[4,0,0],[5,0,0]]}]},
        {"name": "Count", "components": [{"type": "Text"}]},
        {"name": "Intake", "components": [{"type": "Taker", "MaxTakerCount": 3,
            "TakerPositions": ["Count"], "CounterText": "Count#Text"}]},
        {"name": "NoText", "components": [{"type": "Taker"}]},
        {"name": "Relay", "components": [{"type": "ObjectTrigger", "targetTag": "Crab"}]}
    ]})"}});
    ContentLibrary library;
    std::vector<std::string> problems;
    // Loading succeeds because the text is well formed and its types are known. The faults in the
    // field values are found by validateAll.
    ASSERT_TRUE(library.load(bad.dir, problems));
    EXPECT_FALSE(library.validateAll(problems));
    auto has = [&](const std::string& part) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    const std::string file = "templates/Broken.json: ";
    // A Type3 giver needs its panel, count label and ring. Five has none of them, which gives
    // three problems, one for each field.
    EXPECT_TRUE(has(file + "Broken/Five: Giver.Canvas:"));
    EXPECT_TRUE(has(file + "Broken/Five: Giver.countText:"));
    EXPECT_TRUE(has(file + "Broken/Five: Giver.hb:"));
    // A load of 7 puts four gifts in row one, which has its four entries. Row two is read at
    // indices 4 to 6 and so needs seven entries, but has six. Only row two is reported.
    EXPECT_TRUE(has(file + "Broken/Train: Giver.pos_List_TrainWood_2:"));
    EXPECT_FALSE(has("Giver.pos_List_TrainWood_1"));
    // Three items are to be taken but one position is listed.
    EXPECT_TRUE(has(file + "Broken/Intake: Taker.TakerPositions:"));
    EXPECT_TRUE(has(file + "Broken/NoText: Taker.CounterText:"));
    EXPECT_TRUE(has(file + "Broken/Relay: ObjectTrigger.targetTag:"));
    // Three from Five and one each from Train, Intake, NoText and Relay. The exact count also
    // catches problems reported without cause.
    EXPECT_EQ(problems.size(), 7u) << ::testing::PrintToString(problems);
}

}  // namespace
