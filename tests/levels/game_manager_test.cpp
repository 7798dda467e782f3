// Level set-up and the level win: the level number picks a level asset, the asset opens the ship's
// stores and prices the machine tiers, and the item that fills the last store wins the level.
#include "levels/game_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/graphics.h"
#include "levels/levels_types.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;
using levels::GameLevelManager;
using levels::GameManager;
using levels::levelData;

/// Records a text label's content at the moment its object is switched on.
class TextSnapshot : public engine::Component {
  public:
    engine::Ref<engine::ui::Text> label;
    std::string seen = "(never shown)";
    void onEnable() override {
        if (label) seen = label->text;
    }
};

struct LevelWorld : StationWorld {
    std::vector<std::unique_ptr<GameLevelManager>> levelAssets;
    SceneObject* managerObject = nullptr;
    GameManager* manager = nullptr;
    SceneObject* ship = nullptr;
    std::vector<SceneObject*> stores, points, trains;
    std::vector<stations::Taker*> takers;
    std::vector<engine::ui::Text*> counters;
    std::vector<SceneObject*> basic, med, pro;
    engine::ui::Text* caption = nullptr;
    engine::ui::Text* winLine = nullptr;
    SceneObject* popup = nullptr;
    SceneObject* confetti = nullptr;
    SceneObject* fireworks = nullptr;

    LevelWorld() {
        levels::registerTypes();
        GameManager::instance.reset();
        GameManager::winsThisRun = 0;
        ship = world.createObject("Ship");
        ship->setLocalPosition({5, 0, -3});
        for (int k = 0; k < 3; ++k) {
            SceneObject* store = world.createObject("Store " + std::to_string(k), ship);
            stores.push_back(store);
            points.push_back(world.createObject("Point " + std::to_string(k), ship));
            trains.push_back(world.createObject("Train store " + std::to_string(k)));
            SceneObject* takerObject = station("Ship taker " + std::to_string(k));
            takerObject->setActive(false);  // starts when its store is opened
            auto* taker = takerObject->addComponent<stations::Taker>();
            taker->isCollectionDone = true;
            auto* label =
                world.createObject("Counter", takerObject)->addComponent<engine::ui::Text>();
            taker->CounterText.reset(label);
            takers.push_back(taker);
            counters.push_back(label);
        }
        for (auto* tier : {&basic, &med, &pro})
            for (int j = 0; j < 2; ++j) {
                SceneObject* machine = world.createObject("Machine");
                machine->addComponent<stations::PurchasableItem>();
                tier->push_back(machine);
            }
        caption = world.createObject("Caption")->addComponent<engine::ui::Text>();
        winLine = world.createObject("WinLevel")->addComponent<engine::ui::Text>();
        popup = world.createObject("Popup");
        popup->setActive(false);
        confetti = world.createObject("Confetti");
        confetti->setActive(false);
        fireworks = world.createObject("Fireworks");
        fireworks->setActive(false);
    }

    /// A level asset with one slot per entry.
    GameLevelManager* level(std::vector<levelData> slots) {
        auto asset = std::make_unique<GameLevelManager>();
        asset->levels = std::move(slots);
        levelAssets.push_back(std::move(asset));
        return levelAssets.back().get();
    }

    /// Makes the manager with every list set; its set-up runs when the object turns on.
    void start(int levelCount = 1) {
        managerObject = world.createObject("Managers");
        managerObject->setActive(false);
        manager = managerObject->addComponent<GameManager>();
        manager->ship.reset(ship);
        for (int k = 0; k < 3; ++k) {
            manager->shipStoreCollection.emplace_back(stores[size_t(k)]);
            manager->shipStoreCollectionPoint.emplace_back(points[size_t(k)]);
            manager->trainStoreCollection.emplace_back(trains[size_t(k)]);
            manager->shipTaker.emplace_back(takers[size_t(k)]);
        }
        for (auto* m : basic) manager->basicMachineBothActive.emplace_back(m);
        for (auto* m : med) manager->medMachineBothActive.emplace_back(m);
        for (auto* m : pro) manager->proMachineBothActive.emplace_back(m);
        for (int i = 0; i < levelCount && i < int(levelAssets.size()); ++i)
            manager->levelsDetails.push_back(levelAssets[size_t(i)].get());
        manager->levelNo.reset(caption);
        manager->winLevelNo.reset(winLine);
        manager->levelWinPopup.reset(popup);
        manager->levelWinParticle.reset(confetti);
        manager->levelWinFireParticle.reset(fireworks);
        managerObject->setActive(true);
        for (auto* t : takers) t->object()->setActive(true);
        frame();
    }

    static int price(SceneObject* machine) {
        return machine->getComponent<stations::PurchasableItem>()->Price;
    }
};

levelData slot(ResourceType kind, int size, bool both, int price1, int price2) {
    levelData d;
    d.takerType = kind;
    d.maxCounter = size;
    d.basicMachineBothActive = d.medMachineBothActive = d.proMachineBothActive = both;
    d.purchasablePrice_1 = price1;
    d.purchasablePrice_2 = price2;
    return d;
}

TEST(LevelSetUp, FirstRunUsesTheFirstLevelAndCaptionsItOne) {
    LevelWorld w;
    w.level({slot(ResourceType::Type1, 4, false, 3, 9)});
    w.start();
    EXPECT_EQ(w.caption->text, "关卡: 1");
    EXPECT_EQ(w.manager->currentLevelData, w.levelAssets[0].get());
    EXPECT_TRUE(w.stores[0]->activeSelf());
    EXPECT_TRUE(w.points[0]->activeSelf());
    EXPECT_FALSE(w.stores[1]->activeSelf());
    EXPECT_FALSE(w.trains[0]->activeSelf()) << "the train's stores stay off";
    EXPECT_EQ(w.ship->localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(w.takers[0]->MaxTakerCount, 4);
    EXPECT_EQ(w.takers[0]->takerType, ResourceType::Type1);
    ASSERT_EQ(w.manager->currentLevelTaker.size(), 1u);
    // Only the basic tier's first machine is on offer, at its price.
    EXPECT_TRUE(w.basic[0]->activeSelf());
    EXPECT_FALSE(w.basic[1]->activeSelf());
    EXPECT_EQ(LevelWorld::price(w.basic[0]), 3);
    EXPECT_FALSE(w.med[0]->activeSelf());
    EXPECT_FALSE(w.pro[0]->activeSelf());
}

TEST(LevelSetUp, TiersFollowTheSlotsAndTheirOwnFlags) {
    LevelWorld w;
    w.level({slot(ResourceType::Type1, 4, true, 3, 4), slot(ResourceType::Plank, 6, false, 5, 8)});
    w.start();
    EXPECT_TRUE(w.basic[0]->activeSelf());
    EXPECT_TRUE(w.basic[1]->activeSelf());
    EXPECT_EQ(LevelWorld::price(w.basic[0]), 3);
    EXPECT_EQ(LevelWorld::price(w.basic[1]), 4);
    EXPECT_TRUE(w.med[0]->activeSelf());
    EXPECT_FALSE(w.med[1]->activeSelf()) << "the slot's own flag is clear";
    EXPECT_EQ(LevelWorld::price(w.med[0]), 5);
    EXPECT_EQ(LevelWorld::price(w.med[1]), 0) << "a hidden second machine keeps its price";
    EXPECT_FALSE(w.pro[0]->activeSelf());
    EXPECT_FALSE(w.pro[1]->activeSelf());
    EXPECT_EQ(LevelWorld::price(w.pro[0]), 0);
    EXPECT_EQ(w.takers[1]->takerType, ResourceType::Plank);
    EXPECT_FALSE(w.stores[2]->activeSelf());
}

TEST(LevelSetUp, LevelsPastTheLastReplayItWithGrowingStoresAndTheCaptionKeepsCounting) {
    LevelWorld w;
    for (int i = 0; i < 5; ++i) w.level({slot(ResourceType::Type1, 2 + i, false, 1, 1)});
    w.prefs.setInt("LevelNo", 7);
    w.start(5);
    EXPECT_EQ(w.manager->currentLevelData, w.levelAssets[4].get());
    EXPECT_EQ(w.caption->text, "关卡: 8");
    EXPECT_EQ(w.winLine->text, "第 8 关");
    EXPECT_EQ(w.takers[0]->MaxTakerCount, 6 + 3) << "three levels past the last asset's 6";
    EXPECT_EQ(w.levelAssets[4]->levels[0].maxCounter, 6) << "the asset itself is unchanged";
}

TEST(LevelSetUp, StoresGrowByATenthOfTheLastAssetPerLevelPastItUpToFourTimes) {
    struct Case {
        int32_t authored, level;
        size_t assets;
        int32_t size;
    } cases[] = {
        {20, 3, 10, 20},           // an authored level
        {20, 9, 10, 20},           // the last asset itself
        {20, 10, 10, 22},          // one past: a tenth of 20
        {20, 14, 10, 30},          // five past
        {35, 11, 10, 43},          // a tenth rounds up: 4 a level
        {6, 12, 10, 9},            // at least one item a level
        {20, 2147483647, 10, 80},  // never past four times the authored size
        {0, 20, 10, 0},            // an empty store stays empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(levels::storeSizeForLevel(c.authored, c.level, c.assets), c.size)
            << c.authored << " at level " << c.level;
}

TEST(LevelWin, TheItemThatFillsTheLastStoreWinsBeforeItsCounterShows) {
    LevelWorld w;
    engine::LogCapture log;
    for (int i = 0; i < 2; ++i) w.level({slot(ResourceType::Type1, 5, false, 1, 1)});
    w.level({slot(ResourceType::Type1, 1, false, 1, 1),
             slot(ResourceType::woodWithoutBark, 2, false, 1, 1)});
    w.prefs.setInt("LevelNo", 2);  // the third asset
    w.start(3);
    auto* snapshot = w.popup->addComponent<TextSnapshot>();
    snapshot->label.reset(w.counters[0]);

    w.takers[1]->GetResource(w.world.createObject("Item"));
    w.takers[1]->GetResource(w.world.createObject("Item"));
    EXPECT_TRUE(w.takers[1]->isFull);
    EXPECT_FALSE(w.popup->activeSelf()) << "one store is still open";
    EXPECT_EQ(w.prefs.getInt("LevelNo", 0), 2);

    w.takers[0]->GetResource(w.world.createObject("Item"));
    EXPECT_EQ(w.prefs.getInt("LevelNo", 0), 3);
    EXPECT_TRUE(w.popup->activeSelf());
    EXPECT_TRUE(w.confetti->activeSelf());
    EXPECT_TRUE(w.fireworks->activeSelf());
    EXPECT_EQ(snapshot->seen, "0/1") << "the win ran before the filling store showed its count";
    EXPECT_EQ(w.counters[0]->text, "1/1");
    EXPECT_TRUE(log.contains("no AdsController")) << "a win without ads says so and goes on";

    w.run(35.1f, 0.1f);
    EXPECT_NEAR(w.ship->localPosition().z, 30.0f, 1e-3f);
    EXPECT_EQ(GameManager::winsThisRun, 1);
}

// The level number is a sum like the others: a win at the top of its range leaves it there
// instead of wrapping to a negative level.
TEST(LevelWin, TheLevelNumberStopsAtTheTopOfItsRange) {
    LevelWorld w;
    w.level({slot(ResourceType::Type1, 1, false, 1, 1)});
    w.prefs.setInt("LevelNo", 2147483647);
    w.start();
    EXPECT_EQ(w.caption->text, "关卡: 2147483648");
    // So far past the only asset its store has grown to its largest, four times its size.
    ASSERT_EQ(w.takers[0]->MaxTakerCount, 4);
    for (int i = 0; i < 4; ++i) w.takers[0]->GetResource(w.world.createObject("Item"));
    EXPECT_TRUE(w.popup->activeSelf());
    EXPECT_EQ(w.prefs.getInt("LevelNo", 0), 2147483647);
}

}  // namespace

namespace {

// With a popup delay the win (level number, ship, particles) happens at once and the popup waits
// its game seconds, so the ship is seen sailing off before the popup covers it.
TEST(LevelWin, ThePopupWaitsItsDelayWhileTheShipSetsSail) {
    LevelWorld w;
    w.level({slot(ResourceType::Type1, 1, false, 1, 1)});
    w.start();
    w.manager->winPopupDelay = 2.0f;
    w.takers[0]->GetResource(w.world.createObject("Item"));
    EXPECT_EQ(w.prefs.getInt("LevelNo", 0), 1);
    EXPECT_TRUE(w.confetti->activeSelf());
    EXPECT_FALSE(w.popup->activeSelf());
    w.run(1.9f, 0.1f);
    EXPECT_FALSE(w.popup->activeSelf());
    EXPECT_GT(w.ship->localPosition().z, 1.0f) << "sailing";
    w.run(0.2f, 0.1f);
    EXPECT_TRUE(w.popup->activeSelf());
}

}  // namespace
