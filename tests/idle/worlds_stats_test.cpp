// Worlds: paging, the buttons' states, purchase and the active world with its look. Statistics:
// the lines of the window and the refresh of one line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "extras_test_world.h"
#include "frame/variables.h"
#include "idle/arcade_manager.h"
#include "idle/idle_manager.h"
#include "idle/stats_manager.h"
#include "idle/world_manager.h"

namespace {

using namespace extrastest;
using idle::WorldManager;

// Drives the world shop and the statistics window through small scenes built in code, then checks
// what the player would see. WorldScene wires a WorldManager to three priced worlds, and the saved
// state has to be in place before begin() because the manager picks its world then. Paging moves
// only the preview; PurchaseButtonAction changes the active world, whose profit factor then scales
// the idle income and the market's coins. StatsScene builds the statistics lines from a record and
// leaves begin() to the test. Purchases and choices are also checked through the captured trace
// events.
struct WorldScene : IdleWorld {
    idle::CD_WorldData worldData;
    WorldManager* manager = nullptr;
    idle::IdleManager* idleManager = nullptr;
    engine::ui::Button* back = nullptr;
    engine::ui::Button* next = nullptr;
    engine::ui::Button* purchase = nullptr;
    engine::ui::Text* profit = nullptr;
    std::vector<engine::SceneObject*> previews;
    std::vector<engine::SceneObject*> worlds;

    // The world's services get a bare pointer to this store, so it belongs to the scene and
    // ownership saved by one test does not reach another.
    engine::PreferenceStore store;

    /// `savedWorld`: the world the save names as shown; `savedOwned`: its "worldOwned" (-1: none).
    explicit WorldScene(int32_t savedWorld = 0, int32_t savedOwned = -1) {
        idle.WorldLevel = savedWorld;
        // A negative value leaves the key out altogether, which is different from storing 0: the
        // manager then has to work out ownership from the saved world.
        if (savedOwned >= 0) store.setInt("worldOwned", savedOwned);
        world.services().prefs = &store;
        // Prices and profits are parallel lists indexed by world, in the same order as the
        // previews and world objects below. World 2, for example, costs 5000 and multiplies by 4.
        worldData.worldPrices = {0, 1000, 5000};
        worldData.worldProfits = {1, 2, 4};
        idleManager = object("IdleManager")->addComponent<idle::IdleManager>();
        idleManager->data = &idle;
        manager = object("WorldManager")->addComponent<WorldManager>();
        for (int i = 0; i < 3; ++i) {
            previews.push_back(object(("Preview" + std::to_string(i)).c_str()));
            worlds.push_back(object(("World" + std::to_string(i)).c_str()));
            // Only world 0 starts active, so when a test finds another world active, the manager
            // did the switching.
            if (i > 0) worlds.back()->setActive(false);
            manager->Items.emplace_back(previews.back());
            manager->worldObjects.emplace_back(worlds.back());
        }
        back = button("Back");
        next = button("Next");
        purchase = button("Purchase");
        profit = label("Profit");
        manager->data = &idle;
        manager->worldData = &worldData;
        manager->BackButton = back;
        manager->NextButton = next;
        manager->PurchaseButton = purchase;
        manager->profitText = profit;
        manager->worldParent = worlds[0];
        // Comes last: the manager sets up its page, texts and active world from the fields wired
        // above, and the tests check that result without stepping a frame.
        begin();
    }
    std::vector<bool> shown(const std::vector<engine::SceneObject*>& list) const {
        std::vector<bool> out;
        // Reads each object's own active flag, so the result does not depend on whether its
        // parents are active.
        for (auto* o : list) out.push_back(o->activeSelf());
        return out;
    }
};

// ButtonAction takes a step rather than a page number. The slider stays within 0 to 2, and the end
// buttons are switched off to match: Back on page 0, Next on page 2.
TEST(Worlds, PagingShowsOnePreviewItsProfitAndKeepsTheButtonsInRange) {
    WorldScene s;
    EXPECT_EQ(s.profit->text, "x1");
    EXPECT_EQ(s.shown(s.previews), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(s.back->interactable);
    EXPECT_TRUE(s.next->interactable);

    s.manager->ButtonAction(1);
    EXPECT_EQ(s.manager->slider, 1);
    EXPECT_EQ(s.profit->text, "x2");
    EXPECT_EQ(s.shown(s.previews), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(s.back->interactable);

    s.manager->ButtonAction(2);  // only 1 and -1 page
    EXPECT_EQ(s.manager->slider, 1);
    s.manager->ButtonAction(1);
    EXPECT_EQ(s.profit->text, "x4");
    EXPECT_FALSE(s.next->interactable);
    s.manager->ButtonAction(1);  // past the last world (not through the button): stays
    EXPECT_EQ(s.manager->slider, 2);
    EXPECT_EQ(s.shown(s.previews), (std::vector<bool>{false, false, true}));

    // Paging changes neither the active world nor the world level.
    EXPECT_EQ(s.shown(s.worlds), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.idle.WorldLevel, 0);
}

TEST(Worlds, PurchaseNeedsABalanceStrictlyAboveThePriceAndActivatesTheWorld) {
    TraceCapture trace;
    WorldScene s;
    s.manager->ButtonAction(1);
    s.manager->ButtonAction(1);  // world 2, price 5000

    s.idle.moneyAmountDouble = 5000;  // equal: refused, the button state left as it was
    // Set by hand so that the check after the call can tell whether a refused purchase touched the
    // button.
    s.purchase->interactable = true;
    s.manager->PurchaseButtonAction();
    EXPECT_TRUE(s.purchase->interactable);
    EXPECT_EQ(s.idle.WorldLevel, 0);
    EXPECT_TRUE(trace.named("world_bought").empty());

    s.idle.moneyAmountDouble = 4999;
    // The balance was written straight into the data, so the button is refreshed explicitly before
    // its state is read.
    s.manager->ButtonChecker();
    EXPECT_FALSE(s.purchase->interactable);

    s.idle.moneyAmountDouble = 5001;
    // The button is still disabled from the check above, yet the direct call goes through: the
    // method decides by the balance, and 5001 is the first whole amount above 5000.
    s.manager->PurchaseButtonAction();
    EXPECT_FALSE(s.purchase->interactable);  // the world shown now: nothing more to buy
    EXPECT_EQ(s.idle.WorldLevel, 2);
    EXPECT_EQ(s.shown(s.worlds), (std::vector<bool>{false, false, true}));
    // worldParent was wired to world 0 and must move along with the active world.
    EXPECT_EQ(s.manager->worldParent.get(), s.worlds[2]);
    const auto bought = trace.named("world_bought");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["index"], 2);

    s.manager->ButtonAction(-1);  // paging back leaves world 2 active
    EXPECT_EQ(s.shown(s.worlds), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(s.idle.WorldLevel, 2);
}

TEST(Worlds, OwnedWorldsAreNeverChargedAgainAndAreChosenForFree) {
    TraceCapture trace;
    WorldScene s;
    auto* badge = s.object("Owned");
    engine::ui::Text* label = s.label("PurchaseLabel");
    s.manager->ownedBadge = badge;
    s.manager->purchaseLabel = label;
    // Checks the whole look of the current page at once: owned badge, label, whether the button
    // can be pressed, and its scale, which differs from 1 only for the world in use.
    auto page = [&](const char* text, bool owned, bool pressable) {
        EXPECT_EQ(badge->activeSelf(), owned) << text;
        EXPECT_EQ(label->text, text);
        EXPECT_EQ(s.purchase->interactable, pressable) << text;
        EXPECT_FLOAT_EQ(s.purchase->object()->localScale().x,
                        label->text == "使用中" ? s.manager->inUseScale : 1.0f);
    };
    // Enough for world 2 with 1000 left over. That is not strictly above world 1's price of 1000,
    // so choosing world 1 later can succeed only because it is owned.
    s.idle.moneyAmountDouble = 6000;
    // A step of 0 turns no page but still refreshes it, which is needed here because the badge and
    // label were attached after begin() had run.
    s.manager->ButtonAction(0);  // world 0, the one a new player has, on the island
    page("使用中", true, false);
    // Pressing for the world already in use must neither charge nor choose; the event counts at
    // the end of the test would show it if it did.
    s.manager->PurchaseButtonAction();

    s.manager->ButtonAction(1);
    s.manager->ButtonAction(1);
    page("购买", false, true);
    s.manager->PurchaseButtonAction();  // world 2 for 5000: every world up to it is owned
    // Ownership is kept as the highest owned index, so one number covers worlds 0 to 2, and it is
    // written to the preferences as well.
    EXPECT_EQ(s.manager->ownedWorld(), 2);
    EXPECT_EQ(s.store.getInt("worldOwned"), 2);
    page("使用中", true, false);
    EXPECT_EQ(s.manager->shownProfitFactor(), 4);

    s.manager->ButtonAction(-1);  // world 1 (price 1000) is owned: chosen for nothing
    page("选择", true, true);
    s.manager->PurchaseButtonAction();
    EXPECT_EQ(s.idle.WorldLevel, 1);
    EXPECT_EQ(s.manager->shownWorld(), 1);
    EXPECT_EQ(s.manager->shownProfitFactor(), 2);
    EXPECT_EQ(s.shown(s.worlds), (std::vector<bool>{false, true, false}));
    page("使用中", true, false);
    s.manager->ButtonAction(1);  // back to world 2, also free
    page("选择", true, true);
    s.manager->PurchaseButtonAction();
    EXPECT_EQ(s.shown(s.worlds), (std::vector<bool>{false, false, true}));

    // One world paid for, once.
    EXPECT_EQ(trace.named("spend").size(), 1u);
    EXPECT_EQ(trace.named("world_bought").size(), 1u);
    // A paid purchase is traced as world_bought and a free choice as world_chosen, so the two free
    // switches, to 1 and back to 2, are the only entries here.
    const auto chosen = trace.named("world_chosen");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]["index"], 1);
    EXPECT_EQ(chosen[1]["index"], 2);
}

// Both saved numbers are clamped to the worlds that exist: with three worlds, 7 and 9 become 2,
// and -3 becomes 0. The shown world may be lower than the owned one.
TEST(Worlds, TheSavedWorldIsShownFromTheStartAndTheWindowOpensOnIt) {
    struct Case {
        int32_t savedWorld, savedOwned;
        int32_t shown, owned;
    };
    for (const Case c : {Case{2, -1, 2, 2},  // a save from before "worldOwned": the world shown
                         Case{1, 2, 1, 2},   // a lower owned world chosen: it stays chosen
                         Case{7, 9, 2, 2},   // past the last world: the last one
                         Case{-3, -1, 0, 0}}) {
        WorldScene s(c.savedWorld, c.savedOwned);
        EXPECT_EQ(s.manager->shownWorld(), c.shown) << c.savedWorld;
        EXPECT_EQ(s.manager->ownedWorld(), c.owned) << c.savedWorld;
        EXPECT_EQ(s.manager->slider, c.shown) << c.savedWorld;
        std::vector<bool> expected(3, false);
        expected[size_t(c.shown)] = true;
        EXPECT_EQ(s.shown(s.worlds), expected) << c.savedWorld;
        EXPECT_EQ(s.shown(s.previews), expected) << c.savedWorld;
        EXPECT_EQ(s.manager->worldParent.get(), s.worlds[size_t(c.shown)]);
        // Read through the class and not the instance, so it is shared between scenes and is
        // compared while this case's scene is the latest one.
        EXPECT_EQ(WorldManager::reportedWorld, c.shown);
    }
}

TEST(Worlds, AWorldsLookRepaintsSkySeaSunAndGroundWhenItBecomesActive) {
    IdleWorld w;
    auto* sky = w.object("Sky")->addComponent<engine::SkyBox>();
    auto* sea = w.object("Sea")->addComponent<engine::WaterSurface>();
    auto* sun = w.object("Sun")->addComponent<engine::DirectionalLight>();
    engine::SceneObject* grass = w.object("Grass");
    auto* a = w.object("A", grass)->addComponent<engine::MeshRenderer>();
    auto* patch = w.object("Patch", grass)->addComponent<engine::MeshRenderer>();
    engine::SceneObject* snowy = w.object("Snowy");
    // Switched off before the look is added, so that begin() does not apply it and the later
    // activation is what repaints.
    snowy->setActive(false);
    auto* look = snowy->addComponent<idle::WorldLook>();
    look->sky = sky;
    look->sea = sea;
    look->sun = sun;
    look->zenith = engine::Color::hex(0x8fb3cf);
    look->deep = engine::Color::hex(0x1d4e6b);
    look->sunColor = engine::Color::hex(0xe8f0ff);
    // Entries are applied in order, and each colours the renderers below its object. Grass paints
    // both A and Patch, then the second entry repaints Patch; in the reverse order Patch would end
    // up in the grass colour.
    look->ground = {{grass, engine::Color::hex(0xeef3f7)},
                    {patch->object(), engine::Color::hex(0xd5e0e8)}};
    w.begin();
    EXPECT_NE(sky->zenith, look->zenith);  // inactive worlds leave the look alone

    // Activation alone applies the look: no frame is stepped before the colours are checked.
    snowy->setActive(true);
    EXPECT_EQ(sky->zenith, look->zenith);
    EXPECT_EQ(sea->deep, look->deep);
    EXPECT_EQ(sun->color, look->sunColor);
    EXPECT_EQ(a->color, engine::Color::hex(0xeef3f7));
    EXPECT_EQ(patch->color, engine::Color::hex(0xd5e0e8));  // later entries repaint
}

// The world shown multiplies the idle income and what the market pays for logs; paging alone
// changes neither.
TEST(Worlds, TheWorldShownMultipliesTheIncomeAndTheMarketsCoins) {
    WorldScene s;
    s.idle.moneyPerSecond = 1.5f;
    s.idle.gameSpeed = 1.0f;
    // The market data holds raw pointers to these counters. Holding them by unique_ptr keeps their
    // addresses stable while the vector grows.
    std::vector<std::unique_ptr<frame::IntVariable>> counters;
    idle::ArcadeData market;
    for (auto& c : market.CurrentResources) {
        counters.push_back(std::make_unique<frame::IntVariable>());
        c = counters.back().get();
    }
    market.ResourceToCoinMultiply = 2;
    auto* arcade = s.object("ArcadeManager")->addComponent<idle::ArcadeManager>();
    arcade->ArcadeData = &market;
    // Slot 0 holds coins and slot 1 logs. Both are reset before each sale, so the returned value
    // is what that sale alone earned.
    auto sell = [&](int32_t logs) {
        market.CurrentResources[0]->Value = 0;
        market.CurrentResources[1]->Value = logs;
        arcade->SellResourceButton();
        return market.CurrentResources[0]->Value;
    };
    // 1.5 a step at speed 1, with six steps a second, gives 9; world 0 has factor 1.
    EXPECT_DOUBLE_EQ(s.idleManager->IncomePerSecond(), 9.0);
    EXPECT_EQ(sell(11), 5);  // whole coins of two logs each

    s.manager->ButtonAction(1);
    s.manager->ButtonAction(1);
    EXPECT_DOUBLE_EQ(s.idleManager->IncomePerSecond(), 9.0);  // only paged to
    s.idle.moneyAmountDouble = 6000;
    s.manager->PurchaseButtonAction();  // world 2, x4
    EXPECT_DOUBLE_EQ(s.idleManager->IncomePerSecond(), 36.0);
    // The factor is applied after rounding down to whole coins: 11 logs give 5 coins, times 4 is
    // 20. Multiplying first would give 22.
    EXPECT_EQ(sell(11), 20);
    s.idle.gameSpeed = 2.0f;  // with a boost on top
    EXPECT_DOUBLE_EQ(s.idleManager->IncomePerSecond(), 72.0);

    s.idle.gameSpeed = 1.0f;
    // Income is paid only when both flags are set; until here the test read the rate without any
    // money coming in.
    s.idle.loadIdleManager = true;
    s.idle.gameLoaded = true;
    const double before = s.idle.moneyAmountDouble;
    // Ten seconds at 60 frames a second: 10 x 36 = 360. The gain is measured as a difference
    // because money is left over from the purchase.
    s.frames(600);
    EXPECT_NEAR(s.idle.moneyAmountDouble - before, 360.0, 1e-6);
}

struct StatsScene : IdleWorld {
    idle::RD_StatsData stats;
    idle::StatsManager* manager = nullptr;
    engine::ui::RectTransform* container = nullptr;
    engine::ui::Text* description = nullptr;

    // Accepts at most four lines, the length of the title and icon tables. It does not call
    // begin(), so a test can use the manager before its lines exist.
    explicit StatsScene(int lines) {
        stats.statsDescription = "你的小岛数据";
        const char* titles[] = {"点击赚钱次数", "建筑花费", "研究花费", "其他"};
        const char* icons[] = {"icon_tap", "icon_hammer", "icon_flask", ""};
        // Values start at ten times the index, so each line has a different number and a refresh
        // of the wrong one would show.
        for (int i = 0; i < lines; ++i) stats.stats.push_back({titles[i], i * 10, icons[i]});
        container = object("Lines")->addComponent<engine::ui::RectTransform>();
        description = label("Description");
        manager = object("StatsManager")->addComponent<idle::StatsManager>();
        manager->statsData = &stats;
        manager->statsContainer = container;
        manager->statsPrefab = templates.get("StatLine");
        manager->statsDescriptionText = description;
    }
    // Reads the number from the built line itself, where texts[0] is the title and texts[1] the
    // value. A line that does not exist makes at() throw.
    std::string value(size_t line) const {
        return container->object()
            ->children()
            .at(line)
            ->getComponent<idle::PrefabElements>()
            ->texts[1]
            ->text;
    }
};

TEST(Stats, TheWindowHasOneLinePerStatAndARefreshFollowsTheValue) {
    StatsScene s(4);
    s.manager->LoadSpesificStat(0);  // before the lines exist: nothing to refresh
    s.begin();
    EXPECT_EQ(s.description->text, "你的小岛数据");
    // The container is 100 high for each line plus 100 more, so four lines give 500.
    EXPECT_FLOAT_EQ(s.container->sizeDelta.y, 4 * 100.0f + 100.0f);
    ASSERT_EQ(s.container->object()->children().size(), 4u);
    ASSERT_EQ(s.manager->statsTexts.size(), 4u);
    auto* first = s.container->object()->children()[0]->getComponent<idle::PrefabElements>();
    EXPECT_EQ(first->texts[0]->text, "点击赚钱次数");
    EXPECT_EQ(s.value(1), "10");
    auto icon = [&](size_t line) {
        return s.container->object()
            ->children()[line]
            ->getComponent<idle::PrefabElements>()
            ->icon->sprite;
    };
    EXPECT_EQ(icon(0), "icon_tap");
    EXPECT_EQ(icon(2), "icon_flask");
    EXPECT_EQ(icon(3), "icon_coin") << "a statistic without an icon keeps the line's own";

    for (int i = 0; i < 3; ++i) {  // three taps, as the tap-for-money button counts them
        s.stats.stats[0].value += 1;
        s.manager->LoadSpesificStat(0);
    }
    EXPECT_EQ(s.value(0), "3");
    // The largest 32-bit value must be printed in full, without shortening or a sign change.
    s.stats.stats[2].value = 2147483647;
    s.manager->LoadSpesificStat(2);
    EXPECT_EQ(s.value(2), "2147483647");
    EXPECT_EQ(s.value(1), "10");  // other lines untouched

    // One past the last line, then a negative index: both must return without touching a line.
    s.manager->LoadSpesificStat(4);  // no such line
    s.manager->LoadSpesificStat(-1);
}

TEST(Stats, ARefreshOfALineTheWindowDoesNotHaveDoesNothing) {
    StatsScene s(2);  // fewer lines than the three counters (content refuses this; code copes)
    s.begin();
    s.stats.stats[1].value = 7;
    s.manager->LoadSpesificStat(1);
    // The record has two entries, so index 2 is just past the end. The refresh must not add a
    // line, which the size check below confirms.
    s.manager->LoadSpesificStat(2);
    EXPECT_EQ(s.value(1), "7");
    EXPECT_EQ(s.manager->statsTexts.size(), 2u);
}

}  // namespace
