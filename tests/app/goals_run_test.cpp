// The goal chain in the whole game: the demo player reaches goals and claims them, the trace
// follows each one, and the next launch goes on from the saved goal.
#include <gtest/gtest.h>

#include <map>

#include "tests/app/game_run.h"

namespace {

TEST(GoalsRun, TheDemoPlayerReachesAndClaimsGoalsAndTheNextLaunchGoesOn) {
    const auto first = gamerun::run("goals", "--autoplay --seconds 900 --seed 3");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const auto done = first.events("goal_done");
    const auto claimed = first.events("goal_claimed");
    ASSERT_GE(done.size(), 4u) << "the first quarter hour reaches a few goals";
    ASSERT_GE(claimed.size(), done.size() - 1)
        << "each reached goal is claimed (the last one may wait)";
    for (size_t i = 0; i < claimed.size(); ++i) {
        EXPECT_EQ(claimed[i]["index"], done[i]["index"]) << i;
        EXPECT_EQ(claimed[i]["reward"], done[i]["reward"]) << i;
        EXPECT_GE(claimed[i]["t"].get<double>(), done[i]["t"].get<double>()) << i;
        EXPECT_FALSE(done[i]["reward"].empty()) << "every goal pays something";
    }
    // Progress climbs within a goal and never passes its target.
    std::map<int, int> last;
    for (const auto& e : first.events("goal_progress")) {
        const int index = e["index"], count = e["count"];
        EXPECT_LE(count, e["target"].get<int>()) << e.dump();
        EXPECT_GE(count, last[index]) << e.dump();
        last[index] = count;
    }
    EXPECT_GT(first.report["earned"]["goals"].get<double>(), 0.0);
    const auto& goal = first.report["goal"];
    EXPECT_EQ(goal["done"].get<size_t>(), done.size());
    EXPECT_EQ(goal["index"].get<size_t>(), claimed.size());
    EXPECT_EQ(first.save["ints"]["goalIndex"], goal["index"]);
    EXPECT_EQ(first.save["ints"]["goalCount"], goal["count"]);

    const auto second = gamerun::run("goals", "--autoplay --seconds 60 --seed 3", "", false);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_GE(second.report["goal"]["index"].get<int>(), goal["index"].get<int>());
    for (const auto& e : second.events("goal_progress"))
        EXPECT_GE(e["index"].get<int>(), goal["index"].get<int>()) << "no goal comes back";
}

}  // namespace
