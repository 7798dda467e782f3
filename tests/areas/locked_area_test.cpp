// A locked area: the level asset decides whether it is offered and what its gate costs; while
// locked its inside is hidden behind the fence, and paying the gate sinks the fence and brings
// the inside out, usable.
#include "areas/locked_area.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/trace.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "idle/idle_manager.h"
#include "levels/game_manager.h"
#include "player/tree_health.h"
#include "stations/purchasable_item.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;

struct AreaWorld : StationWorld {
    levels::GameLevelManager level;
    areas::LockedArea* area = nullptr;
    stations::PurchasableItem* gate = nullptr;
    SceneObject* fence = nullptr;
    player::TreeHealth* tree = nullptr;

    frame::RD_IdleData idle;
    engine::ui::Text* priceLabel = nullptr;

    /// `money`: the gate is priced in money instead of goods.
    explicit AreaWorld(bool offered, int32_t money = 0) {
        Trace::get().openInMemory();
        level.levels.push_back({});
        if (offered) level.areas.push_back({"Grove", money > 0 ? 0 : 3, money});
        world.createObject("IdleManager")->addComponent<idle::IdleManager>()->data = &idle;
        SceneObject* manager = world.createObject("GameManager");
        manager->setActive(false);
        manager->addComponent<levels::GameManager>()->levelsDetails = {&level};
        manager->setActive(true);

        SceneObject* root = world.createObject("Grove");
        root->setActive(false);
        area = root->addComponent<areas::LockedArea>();
        area->areaName = "Grove";
        area->openDuration = 0.5f;
        fence = world.createObject("Fence", root);
        SceneObject* contents = world.createObject("Contents", root);
        tree = world.createObject("Tree", contents)->addComponent<player::TreeHealth>();
        SceneObject* g = station("Gate");
        g->setParent(root, false);
        gate = g->addComponent<stations::PurchasableItem>();
        gate->purchasableType = frame::ResourceType::Type1;
        gate->Price = 99;
        priceLabel = world.createObject("Price", g)->addComponent<engine::ui::Text>();
        gate->text.reset(priceLabel);
        gate->OnPurchasedEvent.addListener([this] { area->Open(); });  // as the scene binds it
        area->gate.reset(gate);
        area->fence.reset(fence);
        area->contents.reset(contents);
        root->setActive(true);
        frame();
    }
    ~AreaWorld() {
        levels::GameManager::instance.reset(nullptr);
        idle::IdleManager::instance.reset(nullptr);
    }

    bool treeUsable() const { return tree->enabled() && tree->object()->activeInHierarchy(); }
};

TEST(LockedArea, TheGateIsPaidTheFenceSinksAndTheInsideComesOut) {
    AreaWorld w(true);
    EXPECT_TRUE(w.area->offered());
    EXPECT_EQ(w.gate->runtimePrice, 3) << "the level asset's price";
    EXPECT_TRUE(w.fence->activeInHierarchy());
    EXPECT_FALSE(w.treeUsable()) << "nothing inside is reached while locked";
    for (int i = 0; i < 2; ++i) w.gate->DecreasePrice();
    EXPECT_FALSE(w.area->opened()) << "a part payment opens nothing";
    w.gate->DecreasePrice();
    EXPECT_TRUE(w.area->opened());
    EXPECT_TRUE(w.treeUsable());
    EXPECT_TRUE(w.fence->activeSelf()) << "the fence sinks first";
    w.run(0.42f);
    EXPECT_LT(w.fence->localPosition().y, 0.0f) << "into the ground";
    w.run(0.3f);
    EXPECT_FALSE(w.fence->activeSelf()) << "and is gone once down";
    w.area->Open();  // a second purchase event changes nothing
    int opened = 0;
    for (const auto& e : Trace::get().events())
        if (e["ev"] == "area_opened") {
            ++opened;
            EXPECT_EQ(e["area"], "Grove");
        }
    EXPECT_EQ(opened, 1);
}

// A gate priced in money: shown with "$" and its price from the start, it starts no payment in
// goods, and stepping on it opens the area once the balance pays it, whether the money is there on
// the first step or comes while the player stands there.
TEST(LockedArea, AGatePricedInMoneyOpensWhenThePlayerStandsOnItWithTheMoney) {
    AreaWorld w(true, 500);
    EXPECT_EQ(w.priceLabel->text, "$500");
    w.idle.moneyAmountDouble = 400.0;
    w.gate->TriggerEnter();
    w.gate->TriggerStay();
    w.run(1.0f);
    EXPECT_FALSE(w.area->opened()) << "the balance is short";
    EXPECT_EQ(w.idle.moneyAmountDouble, 400.0);
    EXPECT_EQ(w.gate->runtimePrice, 1) << "no goods taken";
    w.idle.moneyAmountDouble = 650.0;  // income while the player waits on the gate
    w.gate->TriggerStay();
    EXPECT_TRUE(w.area->opened());
    EXPECT_TRUE(w.treeUsable());
    EXPECT_EQ(w.idle.moneyAmountDouble, 150.0);
    EXPECT_EQ(w.idle.ledger.spent[frame::MoneyLedger::Build], 500.0);
    w.gate->TriggerStay();  // paid once only
    EXPECT_EQ(w.idle.moneyAmountDouble, 150.0);
    EXPECT_EQ(w.priceLabel->text, "");
}

TEST(LockedArea, AnAreaTheLevelDoesNotListStaysOutOfSight) {
    AreaWorld w(false);
    EXPECT_FALSE(w.area->offered());
    EXPECT_FALSE(w.area->object()->activeSelf());
    EXPECT_EQ(w.gate->Price, 99);
}

TEST(LockedArea, OpenedAtOnceItShowsItsInsideWithoutTheAnimationOrATrace) {
    AreaWorld w(true);
    w.area->openAtOnce();
    EXPECT_FALSE(w.fence->activeSelf());
    EXPECT_TRUE(w.treeUsable());
    for (const auto& e : Trace::get().events()) EXPECT_NE(e["ev"], "area_opened");
}

}  // namespace
