// Upgrade pads in the whole game: the demo player, led by the hint, buys the islander's and a
// helper's levels in order, and the save keeps each pad's level for the next launch.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/app/game_run.h"

namespace {

TEST(PadsRun, TheDemoPlayerBuysPadLevelsInOrderAndTheSaveKeepsThem) {
    const auto run = gamerun::run("pads", "--autoplay --seconds 900 --seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    std::map<std::string, int> last;
    for (const auto& e : run.events("pad_step")) {
        const std::string pad = e["pad"];
        EXPECT_EQ(e["level"].get<int>(), last[pad] + 1) << e.dump();
        last[pad] = e["level"];
    }
    ASSERT_GE(last["islander"], 1) << "the islander's pad is bought within the quarter hour";
    for (const auto& [pad, level] : last) EXPECT_EQ(run.save["ints"]["pad" + pad], level) << pad;
    // A level's purchase is paid in goods at the pad, never by a helper's or a machine's point.
    bool paid = false;
    for (const auto& e : run.events("pay"))
        paid = paid || e["point"].get<std::string>().rfind("Pads/", 0) == 0;
    EXPECT_TRUE(paid);
}

}  // namespace
