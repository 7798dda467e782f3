// The goal chain and its counter: which deeds count toward a goal, the chain's endless repeat,
// its content check, and the progress kept in the save across launches.
#include "goals/goal_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "frame/game_events.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "goals/goal_chain.h"
#include "idle/idle_manager.h"
#include "tests/frame/frame_test_world.h"

namespace {

using frame::ResourceType;
using goals::GoalChain;
using goals::GoalStep;

// Builds a goal that passes the content check when given a known event and a target of at least 1.
// An empty next ends the chain, and {0} in the text is where the target goes.
GoalStep step(std::string id, std::string event, int32_t target, std::string next = {}) {
    GoalStep s;
    s.id = std::move(id);
    s.text = "做 {0} 次";
    s.event = std::move(event);
    s.target = target;
    s.money = 100;
    s.next = std::move(next);
    return s;
}

// Needs at least one step, because the first of the list becomes the start of the chain. The call
// to onLoaded comes last since it works on the finished fields; a test that edits a goal
// afterwards calls it again.
GoalChain chainOf(std::vector<GoalStep> steps, std::string repeatFrom) {
    GoalChain c;
    c.goals = std::move(steps);
    c.first = c.goals.front().id;
    c.repeatFrom = std::move(repeatFrom);
    c.onLoaded();
    return c;
}

TEST(GoalCounters, EachGoalCountsItsOwnDeedOnly) {
    GoalStep sale = step("a", "sale", 1);
    GoalStep planks = step("b", "delivered", 1);
    // A goal with kinds counts only those kinds, while the sale goal above leaves the list empty
    // and takes a deed of any kind it is given here.
    planks.kinds = {ResourceType::Plank};
    GoalStep sawmill = step("c", "purchased", 1);
    // The match is looked for inside the subject's scene path: "Sawmill" is found in
    // "Stations/Sawmill A Point" but not in "Stations/Debarker A Point".
    sawmill.match = "Sawmill";
    // The rows that must not count differ from a fitting deed in event, kind or subject. In the
    // last one the subject contains "Sawmill", but the event is "hired", so the match alone is not
    // enough.
    struct Case {
        const GoalStep* goal;
        const char* event;
        int kind;
        const char* subject;
        bool counts;
    } cases[] = {
        {&sale, "sale", 1, "", true},
        {&sale, "purchased", -1, "Stations/Sawmill A Point", false},
        {&planks, "delivered", frame::kindIndex(ResourceType::Plank), "", true},
        {&planks, "delivered", frame::kindIndex(ResourceType::woodWithoutBark), "", false},
        {&planks, "sale", frame::kindIndex(ResourceType::Plank), "", false},
        {&sawmill, "purchased", 6, "Stations/Sawmill A Point", true},
        {&sawmill, "purchased", 5, "Stations/Debarker A Point", false},
        {&sawmill, "hired", -1, "Helpers/Sawmill Post", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(goals::counts(*c.goal, c.event, c.kind, c.subject), c.counts)
            << c.goal->id << " " << c.event << " " << c.kind << " " << c.subject;
}

TEST(GoalChainOrder, FollowsTheLinksThenRepeatsItsLastSectionGrowing) {
    // The list order is deliberately not the walking order: the links lead from one to three to
    // two, and from there the section beginning at three repeats.
    GoalChain c = chainOf({step("one", "sale", 10, "three"), step("two", "build", 4),
                           step("three", "research", 2, "two")},
                          "three");
    c.targetGrowth = 2.0f;
    c.rewardGrowth = 1.5f;
    ASSERT_TRUE(c.problems().empty());
    // Each repeat multiplies by the growth factors. Goal three has target 2 at index 1, 2 x 2 = 4
    // at index 3 and 4 x 2 = 8 at index 5, while its money goes 100, 150, 225. Goal one lies
    // before the repeated section and never returns.
    const char* ids[] = {"one", "three", "two", "three", "two", "three"};
    const int32_t targets[] = {10, 2, 4, 4, 8, 8};
    const int32_t money[] = {100, 100, 100, 150, 150, 225};
    for (int i = 0; i < 6; ++i) {
        const goals::Goal g = c.at(i);
        ASSERT_NE(g.step, nullptr);
        EXPECT_EQ(g.step->id, ids[i]) << i;
        EXPECT_EQ(g.target, targets[i]) << i;
        EXPECT_EQ(g.money, money[i]) << i;
        // The text must carry the grown target, not the authored one, or the panel would ask for a
        // different number than the counter needs.
        EXPECT_EQ(g.text, "做 " + std::to_string(targets[i]) + " 次") << i;
    }
    // Far past the end the numbers stop at the top of their range instead of wrapping.
    EXPECT_GT(c.at(100000).target, 0);
}

TEST(GoalChainCheck, NamesEveryBrokenGoal) {
    // Each row breaks one rule, and the expected text names the goal by its index or id so that
    // the author of the content can find it.
    struct Case {
        std::vector<GoalStep> steps;
        std::string repeatFrom;
        std::string expected;
    } cases[] = {
        {{step("a", "sale", 1, "b"), step("b", "sale", 1, "a")},
         "a",
         "the chain loops back to \"a\""},
        {{step("a", "dance", 1)}, "a", "goals[0].event: \"dance\" is not a deed"},
        {{step("a", "sale", 0)}, "a", "goals[0].target: must be at least 1"},
        {{step("a", "sale", 1, "z")}, "a", "goals[0].next: no goal has the id \"z\""},
        {{step("a", "sale", 1), step("b", "sale", 1)}, "a", "goals[1]: \"b\" is never reached"},
        {{step("a", "sale", 1)}, "q", "repeatFrom: \"q\" is not a goal of the chain"},
    };
    for (Case& c : cases) {
        GoalChain chain = chainOf(c.steps, c.repeatFrom);
        const auto problems = chain.problems();
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        // The messages are joined and searched, so a row still passes if its fault causes further
        // messages.
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        // A chain with a problem is refused as a whole; its order stays empty even where some of
        // its goals would be usable.
        EXPECT_EQ(chain.order().size(), 0u) << "a broken chain offers no goal";
    }
    GoalStep unpaid = step("a", "sale", 1);
    unpaid.money = 0;
    EXPECT_FALSE(chainOf({unpaid}, "a").problems().empty());
}

// A reward in seconds of income: that many seconds of the income given, never below its least
// amount, and never past the largest amount a balance step takes.
TEST(GoalReward, SecondsOfIncomeWithTheAuthoredLeastAmount) {
    // The reward is the larger of money and seconds times income: 120 x 9 = 1080 beats 300 but not
    // 2000. In the last row 300 x 1e12 is far beyond 32 bits, so the result stops at 2147483647.
    struct Case {
        int32_t money, incomeSeconds;
        double income;
        int32_t expected;
    } cases[] = {
        {300, 0, 1000.0, 300},         // a fixed reward
        {300, 120, 9.0, 1080},         // two minutes of the first level's income
        {2000, 120, 9.0, 2000},        // the least amount where the income is small
        {300, 120, 0.0, 300},          // no income known
        {300, 120, -5.0, 300},         // a bad income is no income
        {300, 300, 1e12, 2147483647},  // capped instead of wrapping
    };
    for (const Case& c : cases) {
        goals::Goal g;
        g.money = c.money;
        g.incomeSeconds = c.incomeSeconds;
        EXPECT_EQ(goals::rewardMoney(g, c.income), c.expected)
            << c.money << " " << c.incomeSeconds << " " << c.income;
    }
}

class GoalSave : public testing::Test {
  protected:
    void SetUp() override {
        // Five sales, then one build, which repeats by itself. The differing targets and events
        // make it visible which of the two goals is current.
        chain = chainOf({step("sell", "sale", 5, "build"), step("build", "build", 1)}, "build");
        engine::Trace::get().openInMemory();
    }
    // The trace is one object shared by the whole process, so it is closed again before another
    // test runs.
    void TearDown() override { engine::Trace::get().close(); }

    /// A launch with an idle manager and the tracker, started.
    struct Game {
        frametest::Launch launch;
        // The idle record is new in each Game and nothing here restores it, so any money in it was
        // paid during that launch.
        frame::RD_IdleData idle;
        goals::GoalTracker* tracker = nullptr;
        Game(const frametest::fs::path& save, const GoalChain& chain) : launch(save) {
            auto* manager =
                launch.world.createObject("IdleManager")->addComponent<idle::IdleManager>();
            manager->data = &idle;
            tracker = launch.world.createObject("Goals")->addComponent<goals::GoalTracker>();
            // The tracker keeps a pointer to the fixture's chain. Both links are set before the
            // first frames, in which the components start and the tracker takes its place from the
            // store.
            tracker->chain = &chain;
            launch.frames(2);
        }
    };

    GoalChain chain;
    frametest::TempDir dir;
};

TEST_F(GoalSave, ProgressAndTheReachedGoalOutliveARestartAndPayOnlyOnTheClaim) {
    const auto save = dir.path / "save.json";
    {
        Game game(save, chain);
        // The third value is the amount, so one note can stand for several deeds: this one counts
        // as three sales.
        frame::GameEvents::note({"sale", 1, 3, {}});
        frame::GameEvents::note({"build", -1, 1, {}});  // not this goal's deed
        EXPECT_EQ(game.tracker->progress(), 3);
        game.launch.quit();
    }
    {
        Game game(save, chain);
        EXPECT_EQ(game.tracker->goal().step->id, "sell");
        EXPECT_EQ(game.tracker->progress(), 3);
        // 3 restored plus 4 new sales would be 7, but the count is held at the target of 5.
        frame::GameEvents::note({"sale", 1, 4, {}});
        EXPECT_TRUE(game.tracker->reached());
        EXPECT_EQ(game.tracker->progress(), 5) << "progress stops at the target";
        EXPECT_EQ(game.idle.moneyAmountDouble, 0.0) << "nothing is paid before the claim";
        game.launch.quit();
    }
    {
        Game game(save, chain);
        ASSERT_TRUE(game.tracker->reached()) << "a reached goal waits for its claim";
        // The deed is dropped, not kept for later: after the claim the build goal starts at 0
        // although a build was noted just before.
        frame::GameEvents::note({"build", -1, 1, {}});  // the next goal has not started yet
        game.tracker->Claim();
        game.tracker->Claim();  // a second press pays nothing more
        EXPECT_EQ(game.idle.moneyAmountDouble, 100.0);
        EXPECT_EQ(game.idle.ledger.earned[frame::MoneyLedger::Goals], 100.0);
        EXPECT_EQ(game.tracker->goal().step->id, "build");
        EXPECT_EQ(game.tracker->progress(), 0);
        // The claim itself moves the stored place to the next goal and clears the count, before
        // any quit.
        EXPECT_EQ(game.launch.prefs.getInt(frame::keys::goalIndex), 1);
        EXPECT_EQ(game.launch.prefs.getInt(frame::keys::goalCount), 0);
    }
    // The trace spans all three launches. One entry of each sort shows that restoring a reached
    // goal does not report it again and that the second press leaves no mark.
    std::vector<std::string> traced;
    for (const auto& e : engine::Trace::get().events())
        if (e["ev"] == "goal_done" || e["ev"] == "goal_claimed") traced.push_back(e["ev"]);
    EXPECT_EQ(traced, (std::vector<std::string>{"goal_done", "goal_claimed"}));
}

// The reward of a goal in seconds of income is fixed when the goal starts: the panel shows it,
// a restart keeps it though the income has grown, and the claim pays it.
TEST_F(GoalSave, ARewardInSecondsOfIncomeIsFixedWhenItsGoalStarts) {
    chain.goals[1].incomeSeconds = 60;
    // The chain was already prepared in SetUp, so it is prepared again after the change to its
    // second goal.
    chain.onLoaded();
    const auto save = dir.path / "save.json";
    {
        Game game(save, chain);
        // The income must be set before the claim, because the claim starts the build goal and
        // fixes its reward: 60 seconds x 12 = 720, above the least amount of 100.
        game.idle.moneyPerSecond = 2.0f;  // 12 a second
        frame::GameEvents::note({"sale", 1, 5, {}});
        game.tracker->Claim();
        EXPECT_EQ(game.tracker->goal().step->id, "build");
        EXPECT_EQ(game.tracker->goal().money, 720);
        EXPECT_EQ(game.launch.prefs.getInt(frame::keys::goalReward), 720);
        game.launch.quit();
    }
    Game game(save, chain);
    // With this higher income a reward worked out anew would be larger than 720, so the next
    // expectation shows that the stored one is used.
    game.idle.moneyPerSecond = 10.0f;
    EXPECT_EQ(game.tracker->goal().money, 720) << "the reward the panel showed";
    frame::GameEvents::note({"build", -1, 1, {}});
    const double before = game.idle.moneyAmountDouble;
    game.tracker->Claim();
    EXPECT_EQ(game.idle.moneyAmountDouble - before, 720.0);
}

TEST_F(GoalSave, ABadSavedPlaceStartsAtAGoalOfTheChain) {
    const auto save = dir.path / "save.json";
    {
        // This launch has no tracker; it only plants the two values in the file and closes before
        // the game opens it.
        frametest::Launch launch(save);
        launch.prefs.setInt(frame::keys::goalIndex, -7);
        launch.prefs.setInt(frame::keys::goalCount, 999);
        launch.prefs.save();
    }
    Game game(save, chain);
    ASSERT_NE(game.tracker->goal().step, nullptr);
    // An index below the chain falls back to its first goal, whose target of 5 then limits the
    // count of 999.
    EXPECT_EQ(game.tracker->goal().index, 0);
    EXPECT_EQ(game.tracker->progress(), 5) << "a count past the target is the target";
}

}  // namespace
