// The balance, its income by game time, its text and the change label.
#include <clocale>
#include <cmath>

#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "idle/economy.h"
#include "idle/world_manager.h"
#include "idle_test_world.h"

namespace {

using idletest::Launch;
using idletest::TempDir;

TEST(IdleMoney, BalanceTextHasOneDecimalWhateverTheLocale) {
    // A locale with a decimal comma, when the machine has one, must not change the text.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns can be overwritten by its next call, so the name is copied
    // before the locale changes.
    std::string saved = previous ? previous : "C";
    // When the machine lacks this locale, the call fails and leaves the current one in force, so
    // the cases still run.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        double money;
        // 12.34 is cut to one decimal, 99.96 carries into a third digit, 2147483647.5 lies past
        // the 32-bit range, and 1e15 must not switch to exponent form. The double nearest to 0.05
        // is slightly above it, so it rounds up to 0.1.
        const char* shown;
    } cases[] = {{0.0, "$0.0"},
                 {12.34, "$12.3"},
                 {12.0, "$12.0"},
                 {0.05, "$0.1"},
                 {1234567.0, "$1234567.0"},
                 {2147483647.5, "$2147483647.5"},
                 {99.96, "$100.0"},
                 {1e15, "$1000000000000000.0"}};
    char buffer[ui::WindowManager::kMoneyBufferSize];
    for (const Case& c : cases)
        EXPECT_EQ(ui::WindowManager::FormatMoney(c.money, buffer), c.shown) << c.money;
    // 1e300 has 301 digits before the point; with the dollar sign and ".0" that makes 304
    // characters, which the buffer has to hold.
    EXPECT_EQ(ui::WindowManager::FormatMoney(1e300, buffer).size(), 1u + 301u + 2u);
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(IdleMoney, IncomeIsPaidOnEveryTenthFrameOfTheCounter) {
    TempDir dir;
    Launch run(dir.path / "save.json");
    // Each income step pays 0.5 x 2 = 1.0, a value binary floating point holds exactly, so the
    // differences below can be compared without a tolerance.
    run.data.moneyPerSecond = 0.5f;
    run.data.gameSpeed = 2.0f;
    run.data.gameLoaded = true;
    run.data.loadIdleManager = true;
    for (int i = 0; i < 35; ++i) {
        const double before = run.data.moneyAmountDouble;
        run.frames(1);
        // The counter is read after the step, so it is the number of the frame that has just run.
        const bool payday = run.world.time().frameCount % 10 == 0;
        EXPECT_EQ(run.data.moneyAmountDouble - before, payday ? 1.0 : 0.0)
            << "frame " << run.world.time().frameCount;
    }
    EXPECT_EQ(run.data.moneyAmountDouble, run.data.farmWorth);
    // Depending on where the counter starts, 35 frames hold three or four multiples of ten; this
    // text settles on three.
    EXPECT_EQ(run.moneyText->text, "$3.0");

    // Income keeps its single-precision product: 0.1f x 1 is not 0.1.
    run.data.moneyAmountDouble = 0;
    run.data.moneyPerSecond = 0.1f;
    run.data.gameSpeed = 1.0f;
    // Ten consecutive frames contain exactly one multiple of ten wherever the counter stands, so a
    // single payment lands on the zeroed balance.
    run.frames(10);
    EXPECT_EQ(run.data.moneyAmountDouble, double(0.1f));
}

// Six income steps a game second whatever the frame length: the rest of a step carries over
// from frame to frame.
TEST(IdleMoney, IncomePaysSixStepsAGameSecondAtAnyFrameRate) {
    for (const float frame : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f, 1.0f / 7.0f, 0.25f}) {
        SCOPED_TRACE(frame);
        TempDir dir;
        Launch run(dir.path / "save.json");
        run.data.moneyPerSecond = 0.5f;
        run.data.gameSpeed = 1.0f;
        run.data.gameLoaded = true;
        run.data.loadIdleManager = true;
        const double start = run.world.time().time;
        while (run.world.time().time - start < 60.0 - 1e-4) run.world.step(frame);
        // A game minute: 360 steps of 0.5, give or take the step a frame edge falls on.
        EXPECT_NEAR(run.data.moneyAmountDouble, 180.0, 0.5);
    }
}

TEST(IdleMoney, IncomeWaitsForBothFlagsAndRefreshesTheTextAtSpeedZero) {
    struct Case {
        bool loaded, loader;
        float speed;
        double gain;
        const char* text;
    } cases[] = {{false, true, 1, 0, "$0.0"},  // the balance shows before the income runs
                 {true, false, 1, 0, "$0.0"},
                 {true, true, 0, 0, "$0.0"},
                 {true, true, 1, 3.0, "$3.0"}};
    for (const Case& c : cases) {
        TempDir dir;
        Launch run(dir.path / "save.json");
        run.data.gameLoaded = c.loaded;
        run.data.loadIdleManager = c.loader;
        run.data.gameSpeed = c.speed;
        run.data.moneyPerSecond = 0.5f;
        run.frames(60);
        EXPECT_EQ(run.data.moneyAmountDouble, c.gain);
        EXPECT_EQ(run.moneyText->text, c.text);
    }
}

TEST(IdleMoney, ChangesMoveTheBalanceAndAnimateTheLabel) {
    TempDir dir;
    Launch run(dir.path / "save.json");
    // The label starts out tilted, so the angle check after the gain proves that a new change
    // resets the rotation before it animates.
    run.changeText->object()->setLocalEulerAngles({0, 0, 30});

    run.idle->IncreaseMoney(5);
    EXPECT_EQ(run.data.moneyAmountDouble, 5.0);
    EXPECT_EQ(run.data.farmWorth, 5.0);
    EXPECT_EQ(run.moneyText->text, "$5.0");
    // The change label shows the whole amount without a decimal, unlike the balance text.
    EXPECT_EQ(run.changeText->text, "$5");
    EXPECT_EQ(run.changeText->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_NEAR(run.changeText->object()->localEulerAngles().z, 0.0f, 1e-3f);
    run.frames(15);  // the shake turns the label
    EXPECT_GT(std::abs(run.changeText->object()->localRotation().z), 1e-4f);
    run.frames(15);  // 0.5 s: green
    EXPECT_NEAR(run.changeText->color.g, 1.0f, 1e-3f);
    EXPECT_NEAR(run.changeText->color.r, 0.0f, 1e-3f);
    run.frames(20);  // then faded out
    EXPECT_NEAR(run.changeText->color.a, 0.0f, 1e-4f);
    EXPECT_NEAR(run.changeText->object()->localEulerAngles().z, 0.0f, 1e-3f);

    // Writing the balance directly bypasses the earned total, which is why farmWorth is still 5
    // afterwards. Spending does not lower it either.
    run.data.moneyAmountDouble = 52;
    run.idle->DecreaseMoney(40);
    EXPECT_EQ(run.data.moneyAmountDouble, 12.0);
    EXPECT_EQ(run.data.farmWorth, 5.0);
    EXPECT_EQ(run.moneyText->text, "$12.0");
    // A loss carries no minus sign; the label's colour tells it from a gain.
    EXPECT_EQ(run.changeText->text, "$40");
    run.frames(18);  // 0.3 s: red
    EXPECT_NEAR(run.changeText->color.r, 1.0f, 1e-3f);
    EXPECT_NEAR(run.changeText->color.g, 0.0f, 1e-3f);

    // A change of zero still rewrites the label, replacing the "$40" left by the spending.
    run.idle->IncreaseMoney(0);
    EXPECT_EQ(run.changeText->text, "$0");
}

TEST(IdleMoney, TapForMoneyCountsTheTapAndEarnsFive) {
    TempDir dir;
    Launch run(dir.path / "save.json");
    for (int i = 0; i < 3; ++i) run.windows->IdleButton();
    EXPECT_EQ(run.data.moneyAmountDouble, 15.0);
    EXPECT_EQ(run.data.farmWorth, 15.0);
    // Only the first statistics line counts taps; the second has to stay at 0.
    EXPECT_EQ(run.stats.stats[0].value, 3);
    EXPECT_EQ(run.stats.stats[1].value, 0);
    // The tap counter stops at the top of its range like the other sums.
    run.stats.stats[0].value = 2147483647;
    run.windows->IdleButton();
    EXPECT_EQ(run.stats.stats[0].value, 2147483647);

    // A statistics record without lines is left alone; the tap still pays.
    run.stats.stats.clear();
    run.idle->IdleAction();
    // The capped tap brought 15 to 20 and this one brings it to 25, so both paid although neither
    // could raise the counter.
    EXPECT_EQ(run.data.moneyAmountDouble, 25.0);
}

TEST(IdleMoney, IncomeIsTracedOncePerGameSecondAndReported) {
    // The trace is shared by the process. It is opened before the launch to catch its events, and
    // closed after the inner block has destroyed the run.
    engine::Trace::get().openInMemory();
    {
        TempDir dir;
        Launch run(dir.path / "save.json");
        run.data.gameLoaded = true;
        run.data.loadIdleManager = true;
        run.data.moneyPerSecond = 0.5f;
        // About 18 income steps fall into these three seconds, far more than the events expected
        // below, so tracing each step would fail the upper bound.
        run.frames(180);
        run.idle->IncreaseMoney(7);
        run.frames(1);
        int incomes = 0;
        for (const auto& e : engine::Trace::get().events())
            if (e["ev"] == "income") {
                ++incomes;
                EXPECT_TRUE(e["balance"].is_number());
            }
        // The span may touch three or four game seconds, depending on where within a second the
        // launch left the clock.
        EXPECT_GE(incomes, 3);
        EXPECT_LE(incomes, 4);

        nlohmann::json report;
        // The report is filled while the run is alive, because it reads from that world and is
        // compared with the same live data.
        engine::RunReport::get().fillJson(report, run.world);
        EXPECT_EQ(report["money"], run.data.moneyAmountDouble);
        EXPECT_EQ(report["farm_worth"], run.data.farmWorth);
        EXPECT_TRUE(report["builds"].is_array());
        EXPECT_TRUE(report["research"].is_array());
    }
    engine::Trace::get().close();
}

}  // namespace

namespace {

// The ledger: each way money comes in or goes out is counted under its own name, and the
// cheapest useful purchase skips full rows, finished research and the worlds already had.
TEST(IdleLedger, CountsEarningsBySourceAndSpendingByKind) {
    TempDir dir;
    Launch run(dir.path / "save.json");
    run.loadCatalogues();
    run.data.gameLoaded = run.data.loadIdleManager = true;
    run.data.moneyPerSecond = 0.5f;
    run.frames(60);             // six income steps of 0.5
    run.windows->IdleButton();  // a tap: 5
    // The large reward comes before the purchases so that the balance can cover them.
    run.idle->IncreaseMoney(5000, frame::MoneyLedger::Rewards);
    run.idle->IncreaseMoney(7);      // a bound gain counts as a reward
    run.build->BuildButton(0);       // 100
    run.upgrade->ResearchButton(2);  // 120
    run.idle->DecreaseMoney(9);      // names no kind: not counted
    // A reference to the live ledger. No frame runs after the first 60, so no further income
    // disturbs the sums.
    const frame::MoneyLedger& l = run.data.ledger;
    EXPECT_EQ(l.earned[frame::MoneyLedger::Income], 3.0);
    EXPECT_EQ(l.earned[frame::MoneyLedger::Taps], 5.0);
    EXPECT_EQ(l.earned[frame::MoneyLedger::Rewards], 5007.0);
    EXPECT_EQ(l.earned[frame::MoneyLedger::Offline], 0.0);
    EXPECT_EQ(l.spent[frame::MoneyLedger::Build], 100.0);
    EXPECT_EQ(l.spent[frame::MoneyLedger::Research], 120.0);
    EXPECT_EQ(l.spent[frame::MoneyLedger::World], 0.0);
    // The earned total is 5015, and spending leaves it alone.
    EXPECT_EQ(run.data.farmWorth, 3.0 + 5.0 + 5007.0);
    // 5015 - 220 - 9 = 4786. The ledger's own earned minus spent is 4795, higher by the 9 that has
    // no kind.
    EXPECT_EQ(run.data.moneyAmountDouble, 5015.0 - 220.0 - 9.0);

    nlohmann::json report;
    engine::RunReport::get().fillJson(report, run.world);
    EXPECT_EQ(report["earned"]["rewards"], 5007.0);
    EXPECT_EQ(report["spent"]["research"], 120.0);
}

TEST(IdleLedger, TheCheapestUsefulPurchaseSkipsWhatIsDone) {
    TempDir dir;
    Launch run(dir.path / "save.json");  // builds 100 (3 points), 400 (2); research 50, 80, 120
    idle::CD_WorldData worlds;
    // The index is the world's level, so a player at level 0 is offered entry 1 at 300.
    worlds.worldPrices = {0, 300, 900};
    // The catalogues are captured by reference, so each call sees the edits made just before it.
    // The result reads as kind, row and price.
    auto cheapest = [&](int32_t worldLevel) {
        const auto p = idle::cheapestUsefulPurchase(&run.cdBuild, &run.rdBuild, &run.rdUpgrade,
                                                    &worlds, worldLevel);
        return p ? std::string(p->what) + " " + std::to_string(p->row) + " " +
                       std::to_string(p->price)
                 : std::string("none");
    };
    EXPECT_EQ(cheapest(0), "research 0 50");
    run.rdUpgrade.upgradeAmounts[0] = idle::kResearchLevels;  // finished
    run.rdUpgrade.upgradePrices[1] = 100;                     // ties go to the buildings
    EXPECT_EQ(cheapest(0), "build 0 100");
    run.rdBuild.buildAmounts[0] = 3;  // every point taken
    EXPECT_EQ(cheapest(0), "research 1 100");
    run.rdUpgrade.upgradeAmounts = {10, 10, 10};
    // Both rows now hold all their points, 3 and 2, and all research is at its last level, so only
    // worlds remain.
    run.rdBuild.buildAmounts = {3, 2};
    EXPECT_EQ(cheapest(0), "world 1 300");
    EXPECT_EQ(cheapest(1), "world 2 900") << "the world the player has is not for sale";
    // Level 2 is the last entry of the price list, so there is no next world to buy.
    EXPECT_EQ(cheapest(2), "none");
    // Missing catalogues give an empty result, the same answer as when everything is bought.
    EXPECT_EQ(idle::cheapestUsefulPurchase(nullptr, nullptr, nullptr, nullptr, 0).has_value(),
              false);
}

}  // namespace
