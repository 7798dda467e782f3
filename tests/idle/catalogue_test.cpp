// The build catalogue and research: rows, the strictly-greater money test, doubling with its
// cap, the stored keys across a restart, switches, counters and trace.
#include <limits>

#include "effects/effects.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "frame/pref_keys.h"
#include "idle_test_world.h"

namespace {

using idletest::Authored;
using idletest::Launch;
using idletest::pointOf;
using idletest::TempDir;

// Gives null for an index past the last child. Callers chain getComponent straight onto the
// result, so a missing row would crash the test instead of failing it; assert the child count
// first where it is in doubt.
engine::SceneObject* row(engine::ui::RectTransform* container, size_t i) {
    return i < container->object()->childCount() ? container->object()->children()[i] : nullptr;
}

// The cases sit on both sides of the limits. 1073741823 doubles to 2147483646, the largest
// doubling that fits; 1073741824 would give 2147483648, one too many, and is held at 2147483647.
// On the negative side -1073741825 would give -2147483650 and is held at the smallest int32_t.
TEST(IdlePrice, DoublingStaysInsideTheSignedRange) {
    struct Case {
        int32_t price, doubled;
    } cases[] = {{100, 200},
                 {1073741823, 2147483646},
                 {1073741824, 2147483647},
                 {1500000000, 2147483647},
                 {2147483647, 2147483647},
                 {0, 0},
                 {-1073741825, std::numeric_limits<int32_t>::min()}};
    for (const Case& c : cases) EXPECT_EQ(idle::doublePrice(c.price), c.doubled) << c.price;
}

TEST(BuildCatalogue, RowsAreMadeFromTheCatalogueAndMarkTheGameLoaded) {
    TempDir dir;
    Launch run(dir.path / "save.json");
    run.build->Initialize();  // loadBuild still false: nothing happens
    EXPECT_EQ(run.buildContainer->object()->childCount(), 0u);
    EXPECT_FALSE(run.data.gameLoaded);

    run.loadCatalogues();
    EXPECT_TRUE(run.data.gameLoaded);
    EXPECT_EQ(run.build->buildObjectsLength, 2);
    // The container is 250 high for each row plus a fixed 250: two build rows give 750, the three
    // research rows below give 1000, and an empty catalogue leaves 250.
    EXPECT_FLOAT_EQ(run.buildContainer->sizeDelta.y, 2 * 250 + 250);
    ASSERT_EQ(run.buildContainer->object()->childCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        engine::SceneObject* r = row(run.buildContainer, i);
        EXPECT_EQ(r->name(), "BuildButton_" + std::to_string(i));
        auto* item = r->getComponent<idle::BuildItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->btnNo, int32_t(i));
        EXPECT_EQ(item->titleText->text, "building " + std::to_string(i));
        EXPECT_EQ(item->descText->text, "desc " + std::to_string(i));
        EXPECT_EQ(item->iconImage->sprite, "icon_wood");
        EXPECT_EQ(item->statusText->text, "x0");
        EXPECT_EQ(item->priceText->text, i == 0 ? "$100" : "$400");
        // Compares addresses, not contents: the manager has to hold the row's own text and button,
        // or its later updates would miss what the player sees.
        EXPECT_EQ(run.build->priceTexts[i].get(), item->priceText.get());
        EXPECT_EQ(run.build->buildButtons[i].get(), item->buildButtonGUI.get());
        EXPECT_FLOAT_EQ(item->statusImage->fillAmount(), 0.0f);
        // The resting green of the bar, about 0.706. The purchase test relies on it being below
        // 1.0 to tell the flash from the normal colour.
        EXPECT_FLOAT_EQ(item->statusImage->color.g, 180.0f / 255.0f);
    }
    EXPECT_TRUE(run.buildings().empty());

    EXPECT_FLOAT_EQ(run.upgradeContainer->sizeDelta.y, 3 * 250 + 250);
    ASSERT_EQ(run.upgradeContainer->object()->childCount(), 3u);
    // Index 2 is the last of the three authored research rows, the one priced 120.
    auto* research = row(run.upgradeContainer, 2)->getComponent<idle::UpgradeItem>();
    EXPECT_EQ(row(run.upgradeContainer, 2)->name(), "UpgradeButton_2");
    EXPECT_EQ(research->actionText->text, "研究");
    EXPECT_EQ(research->priceText->text, "$120");
    EXPECT_EQ(research->statusText->text, "x0");
}

TEST(BuildCatalogue, AnEmptyCatalogueStillMarksTheGameLoaded) {
    TempDir dir;
    Authored empty;
    // Prices and points are cleared together because Launch reads one entry of buildPoints for
    // each price. The research rows stay as authored.
    empty.buildPrices.clear();
    empty.buildPoints.clear();
    Launch run(dir.path / "save.json", empty);
    run.loadCatalogues();
    EXPECT_TRUE(run.data.gameLoaded);
    EXPECT_FLOAT_EQ(run.buildContainer->sizeDelta.y, 250);
}

TEST(BuildCatalogue, BuyingNeedsMoreMoneyThanThePriceAndDoubles) {
    engine::Trace::get().openInMemory();
    TempDir dir;
    Launch run(dir.path / "save.json");
    run.loadCatalogues();
    auto* item = row(run.buildContainer, 0)->getComponent<idle::BuildItem>();

    // Price and balance are both exactly 100, so this separates "more than" from "at least".
    run.data.moneyAmountDouble = 100;  // equal to the price: no purchase, no feedback
    item->ButtonClick();
    EXPECT_EQ(run.rdBuild.buildAmounts[0], 0);
    EXPECT_EQ(run.data.moneyAmountDouble, 100.0);
    EXPECT_TRUE(run.vibration.calls.empty());

    run.data.moneyAmountDouble = 10000;
    // The three purchases cost 100, 200 and 400, leaving 9300. The next price of 800 is still
    // covered, so the fourth press is refused by the full row and not for lack of money.
    for (int i = 0; i < 4; ++i) item->ButtonClick();  // three points: the fourth is refused
    EXPECT_EQ(run.rdBuild.buildAmounts[0], 3);
    EXPECT_EQ(run.rdBuild.buildPrices[0], 800);
    EXPECT_EQ(run.data.moneyAmountDouble, 10000.0 - 100 - 200 - 400);
    EXPECT_EQ(item->statusText->text, "x3");
    EXPECT_EQ(item->priceText->text, "$800");
    EXPECT_FLOAT_EQ(item->statusImage->fillAmount(), 1.0f);
    EXPECT_EQ(run.prefs.getInt("build_count0"), 3);
    EXPECT_EQ(run.prefs.getInt("build_price0"), 800);
    EXPECT_EQ(run.vibration.calls, (std::vector<int>{200, 200, 200}));
    // This counter adds up money, not purchases: 100 + 200 + 400 = 700.
    EXPECT_EQ(run.stats.stats[1].value, 700);
    EXPECT_EQ(run.moneyText->text, "$9300.0");
    // Shows the last amount spent, 400, while the row already shows the next price, 800.
    EXPECT_EQ(run.changeText->text, "$400");

    auto built = run.buildings();
    ASSERT_EQ(built.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(built[k]->position(), pointOf(0, k));

    // The bar flashes bright green and returns to its colour over 0.5 s.
    EXPECT_FLOAT_EQ(item->statusImage->color.g, 1.0f);
    // 32 frames of 1/60 s are about 0.533 s, just past the end of the 0.5 s flash. Fewer than 30
    // would catch the bar between its two colours.
    run.frames(32);
    EXPECT_NEAR(item->statusImage->color.g, 180.0f / 255.0f, 1e-3f);

    // The events are copied out by kind, so the checks below can index the purchases without
    // depending on what else is traced between them.
    std::vector<nlohmann::json> spends, builds;
    for (const auto& e : engine::Trace::get().events()) {
        if (e["ev"] == "spend") spends.push_back(e);
        if (e["ev"] == "build") builds.push_back(e);
    }
    ASSERT_EQ(spends.size(), 3u);
    // Index 2 is the third purchase. Its spend event carries the price paid, 400, while the
    // matching build event carries the price of the next copy, 800, and the count after the
    // purchase.
    EXPECT_EQ(spends[2]["what"], "build");
    EXPECT_EQ(spends[2]["row"], 0);
    EXPECT_EQ(spends[2]["price"], 400);
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_EQ(builds[2]["count"], 3);
    EXPECT_EQ(builds[2]["price"], 800);
    EXPECT_EQ(builds[2]["row"], 0);
    engine::Trace::get().close();

    // Presses for rows that do not exist are ignored.
    run.build->BuildButton(-1);
    // The catalogue has rows 0 and 1 only, so this index lies past the end as -1 lies before the
    // start.
    run.build->BuildButton(7);
    EXPECT_EQ(run.rdBuild.buildAmounts[1], 0);
}

TEST(BuildCatalogue, SwitchesOffKeepSoundVibrationAndStatisticsOut) {
    TempDir dir;
    Authored quiet;
    quiet.vibration = false;
    quiet.stats = false;
    Launch run(dir.path / "save.json", quiet);
    run.loadCatalogues();
    run.data.moneyAmountDouble = 1000;
    // Calls the managers directly instead of pressing the row. The purchases themselves must still
    // go through, which the counts and the balance of 1000 - 400 - 50 = 550 show; only the side
    // effects are switched off.
    run.build->BuildButton(1);
    run.upgrade->ResearchButton(0);
    EXPECT_EQ(run.rdBuild.buildAmounts[1], 1);
    EXPECT_EQ(run.rdUpgrade.upgradeAmounts[0], 1);
    EXPECT_EQ(run.data.moneyAmountDouble, 1000.0 - 400 - 50);
    EXPECT_TRUE(run.vibration.calls.empty());
    EXPECT_EQ(run.stats.stats[1].value, 0);
    EXPECT_EQ(run.stats.stats[2].value, 0);
}

TEST(BuildCatalogue, ADoubledPriceNearTheTopStaysAtTheLargestValue) {
    TempDir dir;
    Authored a;
    // All four lists are cut down to one row, since Launch reads points and types by the index of
    // the price. Three points leave room for both purchases below.
    a.buildPrices = {1500000000};
    a.buildPoints = {3};
    a.researchPrices = {1500000000};
    a.researchTypes = {idle::UpgradeType::Upgrade2};
    Launch run(dir.path / "save.json", a);
    run.loadCatalogues();
    // Large enough for every purchase here, yet far below the range where a double stops holding
    // whole numbers exactly, so the balance can be compared with equality.
    run.data.moneyAmountDouble = 1e12;
    run.build->BuildButton(0);
    // Bought at the capped price. The first purchase cost 1500000000 and its doubling, 3000000000,
    // was held at 2147483647; this one pays that amount and the price stays there.
    run.build->BuildButton(0);
    run.upgrade->ResearchButton(0);
    EXPECT_EQ(run.rdBuild.buildPrices[0], 2147483647);
    EXPECT_EQ(run.prefs.getInt("build_price0"), 2147483647);
    EXPECT_EQ(run.rdUpgrade.upgradePrices[0], 2147483647);
    EXPECT_EQ(run.data.moneyAmountDouble, 1e12 - 1500000000.0 * 2 - 2147483647.0);
    // The two purchases add up to 3647483647, more than an int32_t holds, so the sum is capped
    // like the price.
    EXPECT_EQ(run.stats.stats[1].value, 2147483647);  // the counter stays in range too
}

TEST(BuildCatalogue, CountsPricesAndBuildingsComeBackAfterARestart) {
    TempDir dir;
    const auto save = dir.path / "save.json";
    {
        // The inner scope destroys the first launch before the second one opens the same save
        // file, as two runs of the game would follow each other.
        Launch first(save);
        first.loadCatalogues();
        first.data.moneyAmountDouble = 100000;
        for (int i = 0; i < 3; ++i) first.build->BuildButton(0);
        first.build->BuildButton(1);
        first.upgrade->ResearchButton(0);
        first.upgrade->ResearchButton(0);
        first.quit();
    }
    Launch second(save);
    second.frames(5);
    EXPECT_TRUE(second.buildings().empty());  // nothing stands before the catalogue loads
    second.loadCatalogues();
    // The second launch starts with its records at the authored values, counts 0 and prices 100
    // and 400, so these numbers can only come from the save file. Row 0 doubled three times from
    // 100 and row 1 once from 400, and both arrive at 800.
    EXPECT_EQ(second.rdBuild.buildAmounts, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(second.rdBuild.buildPrices, (std::vector<int32_t>{800, 800}));
    auto* item = row(second.buildContainer, 0)->getComponent<idle::BuildItem>();
    EXPECT_EQ(item->statusText->text, "x3");
    EXPECT_EQ(item->priceText->text, "$800");
    EXPECT_FLOAT_EQ(item->statusImage->fillAmount(), 1.0f);
    auto* other = row(second.buildContainer, 1)->getComponent<idle::BuildItem>();
    // One building on a row with two points fills half the bar.
    EXPECT_FLOAT_EQ(other->statusImage->fillAmount(), 0.5f);

    auto built = second.buildings();
    // Restoring goes row by row and, within a row, point by point. The position checks below
    // depend on that creation order.
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[0]->position(), pointOf(0, 0));
    EXPECT_EQ(built[1]->position(), pointOf(0, 1));
    EXPECT_EQ(built[2]->position(), pointOf(0, 2));
    EXPECT_EQ(built[3]->position(), pointOf(1, 0));

    auto* research = row(second.upgradeContainer, 0)->getComponent<idle::UpgradeItem>();
    EXPECT_EQ(research->statusText->text, "x2");
    EXPECT_EQ(research->priceText->text, "$200");
    // Two levels doubled the authored 50 to 100 and then to 200.
    EXPECT_EQ(second.rdUpgrade.upgradePrices[0], 200);
    // The upgrade counters are not stored: every run starts from the authored values.
    EXPECT_EQ(second.data.Upgrade1, 1);
}

// Each building standing on the island adds its row's income, from the first frame of the next
// launch too; the row says what one adds, and the income step pays it.
TEST(BuildCatalogue, EachStandingBuildingRaisesTheIncome) {
    TempDir dir;
    const auto save = dir.path / "save.json";
    Authored a;
    // One entry per build row: a copy of row 0 adds 0.5 a second, a copy of row 1 adds 2.0.
    a.buildIncomes = {0.5, 2.0};
    double base = 0.0;
    {
        Launch first(save, a);
        first.loadCatalogues();
        base = first.idle->IncomePerSecond();
        EXPECT_DOUBLE_EQ(base, 0.5 * 6);  // moneyPerSecond a step, six steps a second
        auto* item = row(first.buildContainer, 0)->getComponent<idle::BuildItem>();
        ASSERT_NE(item->effectText.get(), nullptr);
        EXPECT_EQ(item->effectText->text, "+$0.5/秒");
        first.data.moneyAmountDouble = 100000;
        first.build->BuildButton(0);
        first.build->BuildButton(0);
        first.build->BuildButton(1);
        // Two copies of row 0 and one of row 1 add 3.0 to the base of 3.0, so 6.0 a second, and
        // the doubled speed below gives 12.0.
        EXPECT_DOUBLE_EQ(first.idle->IncomePerSecond(), base + 0.5 + 0.5 + 2.0);
        first.data.gameSpeed = 2.0f;  // a boost multiplies the buildings' income too
        EXPECT_DOUBLE_EQ(first.idle->IncomePerSecond(), 2.0 * (base + 3.0));
        first.data.gameSpeed = 1.0f;
        first.data.loadIdleManager = true;
        // Read after the purchases and just before the timed frames, so the difference holds
        // nothing but income.
        const double before = first.data.moneyAmountDouble;
        first.frames(600);  // ten seconds: sixty income steps
        // 60 steps pay about 60 money in all. The tolerance allows for rounding in the repeated
        // additions.
        EXPECT_NEAR(first.data.moneyAmountDouble - before, 10.0 * (base + 3.0), 1e-6);
        first.quit();
    }
    Launch second(save, a);
    // No building has been placed yet in this launch, so the income must come from the stored
    // counts and not from objects in the world.
    EXPECT_DOUBLE_EQ(second.idle->IncomePerSecond(), base + 3.0);  // before the catalogue loads
}

// A research row shows what it gives now and at its next level, and gives it at once.
TEST(Research, TheRowShowsItsEffectNowAndNextAndGrantsItAtOnce) {
    TempDir dir;
    Authored a;
    // Entries follow the research rows by index: row 0 raises capacity, row 1 chopping speed, row
    // 2 income.
    a.researchEffects = {{effects::Effect::CarryCapacity, 1.0},
                         {effects::Effect::ChopSpeed, 0.1},
                         {effects::Effect::Income, 1.5}};
    Launch l(dir.path / "save.json", a);
    l.loadCatalogues();
    // Looks the row up and copies its text on each call, so every check reads the text as it
    // stands after the latest press.
    auto effectOf = [&](size_t i) {
        return row(l.upgradeContainer, i)->getComponent<idle::UpgradeItem>()->effectText->text;
    };
    EXPECT_EQ(effectOf(0), "容量 +0 → +1");
    EXPECT_EQ(effectOf(1), "砍树 +0% → +10%");
    EXPECT_EQ(effectOf(2), "收入 +$0.0/秒 → +$1.5/秒");
    l.data.moneyAmountDouble = 1.0e9;
    // Three levels at 50, 100 and 200. The row then shows the total reached, +3, beside the total
    // one level later, +4.
    for (int i = 0; i < 3; ++i) l.upgrade->ResearchButton(0);
    l.upgrade->ResearchButton(2);
    EXPECT_EQ(effectOf(0), "容量 +3 → +4");
    EXPECT_EQ(effectOf(2), "收入 +$1.5/秒 → +$3.0/秒");
    effects::Effects* totals = effects::Effects::Instance();
    EXPECT_DOUBLE_EQ(totals->total(effects::Effect::CarryCapacity), 3.0);
    EXPECT_DOUBLE_EQ(totals->total(effects::Effect::Income), 1.5);
    // No building was bought, so the income is the base 3.0 plus the one research level of 1.5.
    EXPECT_DOUBLE_EQ(l.idle->IncomePerSecond(), 0.5 * 6 + 1.5);
    // Ten levels from a price of 80 cost 80 * 1023 = 81840, a small part of the balance, so the
    // level limit is what stops the presses. At the limit the text drops the arrow and the next
    // value.
    for (int i = 0; i < 20; ++i) l.upgrade->ResearchButton(1);  // stops at the tenth level
    EXPECT_EQ(effectOf(1), "砍树 +100%");
    EXPECT_DOUBLE_EQ(totals->total(effects::Effect::ChopSpeed), 1.0);
}

TEST(BuildCatalogue, StoredValuesOutsideTheCatalogueAreNotTrusted) {
    TempDir dir;
    const auto save = dir.path / "save.json";
    {
        // A separate store writes the file and goes out of scope before the launch opens it, so
        // the launch meets these values as if an earlier run had left them.
        engine::PreferenceStore prefs;
        prefs.open(save);
        prefs.setInt("build_count0", 9);  // more than the row's three points
        prefs.setInt("build_price0", 1);  // a price below 2 counts as absent
        prefs.setInt("researchPrice1", 0);
        prefs.save();
    }
    Launch run(save);
    run.loadCatalogues();
    EXPECT_EQ(run.buildings().size(), 3u);
    // The price falls back to the authored 100 on its own; it is not worked out again from the
    // stored count, which would have given 800.
    EXPECT_EQ(run.rdBuild.buildPrices[0], 100);
    EXPECT_EQ(run.rdUpgrade.upgradePrices[1], 80);
    // Plenty for the price of 100, so only the full row can refuse the press.
    run.data.moneyAmountDouble = 1e6;
    run.build->BuildButton(0);  // full row
    EXPECT_EQ(run.buildings().size(), 3u);
}

TEST(Research, TenLevelsRaiseTheCounterOfTheItemsType) {
    TempDir dir;
    engine::LogCapture log;
    Launch run(dir.path / "save.json");
    run.loadCatalogues();
    auto* first = row(run.upgradeContainer, 0)->getComponent<idle::UpgradeItem>();

    run.data.moneyAmountDouble = 50;  // equal to the price
    first->ButtonClick();
    EXPECT_EQ(run.rdUpgrade.upgradeAmounts[0], 0);
    EXPECT_TRUE(log.contains("buttonID: 0"));  // written for refused presses too

    run.data.moneyAmountDouble = 1e9;
    // Eleven presses for ten levels: the last one has to be refused with money to spare.
    for (int i = 0; i < 11; ++i) first->ButtonClick();
    EXPECT_EQ(run.rdUpgrade.upgradeAmounts[0], 10);
    // Ten doublings: 50 * 1024 = 51200. The refused eleventh press must not double it again.
    EXPECT_EQ(run.rdUpgrade.upgradePrices[0], 50 << 10);
    EXPECT_EQ(first->statusText->text, "x10");
    EXPECT_EQ(first->priceText->text, "$51200");
    EXPECT_FLOAT_EQ(first->statusImage->fillAmount(), 1.0f);
    // The counter starts at 1, so ten levels take it to 11.
    EXPECT_EQ(run.data.Upgrade1, 11);
    EXPECT_EQ(run.prefs.getInt("researchStatus0"), 10);
    EXPECT_EQ(run.prefs.getInt("researchPrice0"), 51200);
    // The money spent over ten levels: 50 * (1 + 2 + 4 + ... + 512) = 50 * 1023 = 51150.
    EXPECT_EQ(run.stats.stats[2].value, 50 * 1023);
    // Twelve presses so far, of which the first and the last were refused, and a refused press
    // does not vibrate.
    EXPECT_EQ(run.vibration.calls.size(), 10u);

    run.upgrade->ResearchButton(1);  // Default: a level, no counter
    run.upgrade->ResearchButton(2);  // Upgrade4
    EXPECT_EQ(run.rdUpgrade.upgradeAmounts[1], 1);
    EXPECT_EQ(run.data.Upgrade2, 1);
    EXPECT_EQ(run.data.Upgrade3, 1);
    EXPECT_EQ(run.data.Upgrade4, 2);
    EXPECT_TRUE(log.contains("buttonID: 2"));

    run.upgrade->ResearchButton(3);  // no such row: logged, ignored
    EXPECT_TRUE(log.contains("buttonID: 3"));
}

TEST(Research, LevelsAreTracedWithTheirPrices) {
    engine::Trace::get().openInMemory();
    {
        // The scope ends the launch before the events are read; the trace is shared by the process
        // and keeps them. It is closed only at the end because events is a reference into it.
        TempDir dir;
        Launch run(dir.path / "save.json");
        run.loadCatalogues();
        run.data.moneyAmountDouble = 1000;
        run.upgrade->ResearchButton(2);
    }
    const auto& events = engine::Trace::get().events();
    // The checks inside the loop run only for events that are present. Without these flags the
    // test would also pass on an empty trace.
    bool spend = false, research = false;
    for (const auto& e : events) {
        if (e["ev"] == "spend") {
            spend = true;
            EXPECT_EQ(e["what"], "research");
            EXPECT_EQ(e["row"], 2);
            EXPECT_EQ(e["price"], 120);
        }
        if (e["ev"] == "research") {
            research = true;
            EXPECT_EQ(e["row"], 2);
            EXPECT_EQ(e["level"], 1);
            // The level event carries the doubled price for the next level, while the spend event
            // carries the 120 paid for this one.
            EXPECT_EQ(e["price"], 240);
        }
    }
    EXPECT_TRUE(spend);
    EXPECT_TRUE(research);
    engine::Trace::get().close();
}

}  // namespace
