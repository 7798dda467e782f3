// The whole game over a time away: a run saves its wall-clock time, a later launch (--now an
// hour on) offers the earnings in the welcome-back window and the balance rises by the offer;
// a launch with the clock set earlier offers nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_run.h"

namespace {

namespace fs = std::filesystem;
using gamerun::GameRun;

/// A copy of `from`'s save in a new run folder called `name`.
void seedSave(const GameRun& from, const std::string& name) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    fs::copy_file(from.dir / "save" / "driftwood-save.json", dir / "save" / "driftwood-save.json");
}

std::string at(double seconds) {
    return " --now " + std::to_string(seconds);
}

TEST(OfflineRun, AnHourAwayIsOfferedAndClosingTheWindowCollectsIt) {
    const GameRun first = gamerun::run("offline-first", "--seconds 60");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_TRUE(first.save.contains("doubles")) << first.save.dump();
    const double lastSeen = first.save["doubles"].value("lastSeenUtc", 0.0);
    EXPECT_GT(lastSeen, 1e9);
    EXPECT_TRUE(first.events("offline").empty()) << "a first launch has no time away";

    // The window opens above the HUD once the loader is over; its close control is pressed.
    seedSave(first, "offline-later");
    const GameRun later =
        gamerun::run("offline-later", "--seconds 12" + at(lastSeen + 3600),
                     R"([{"t": 9, "press": "HUD/WelcomeBackWindow/Panel/Close"}])", false);
    ASSERT_EQ(later.exitCode, 0) << later.log;
    const auto offers = later.events("offline");
    ASSERT_EQ(offers.size(), 1u);
    const double amount = offers[0].value("amount", 0.0);
    EXPECT_GT(offers[0].value("away", 0.0), 3600.0);
    EXPECT_NEAR(amount, offers[0].value("away", 0.0) * 9.0, 1e-6);  // 1.5 x 6 steps a second
    const auto collected = later.events("offline_collected");
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_DOUBLE_EQ(collected[0].value("amount", 0.0), amount);
    EXPECT_FALSE(collected[0].value("doubled", true));
    EXPECT_LT(collected[0].value("t", 0.0), 9.5) << "pressed, not collected at quit";
    ASSERT_TRUE(later.report.contains("offline")) << later.report.dump();
    EXPECT_DOUBLE_EQ(later.report["offline"].value("collected", 0.0), amount);

    // The same launch with the clock set before the save: nothing offered, no window to press.
    seedSave(first, "offline-earlier");
    const GameRun earlier =
        gamerun::run("offline-earlier", "--seconds 12" + at(lastSeen - 3600), "", false);
    ASSERT_EQ(earlier.exitCode, 0) << earlier.log;
    ASSERT_EQ(earlier.events("offline").size(), 1u);
    EXPECT_DOUBLE_EQ(earlier.events("offline")[0].value("amount", -1.0), 0.0);
    EXPECT_TRUE(earlier.events("offline_collected").empty());
    EXPECT_FALSE(earlier.report.contains("offline"));
    // Everything else alike, the balance is higher by exactly the offer.
    EXPECT_NEAR(later.report.value("balance", 0.0) - earlier.report.value("balance", 0.0), amount,
                0.01);
    // The new time is stored either way: a second launch without an absence offers nothing.
    EXPECT_NEAR(earlier.save["doubles"].value("lastSeenUtc", 0.0), lastSeen - 3600 + 12, 0.1);

    // Quitting with the window still open collects the single offer before the save.
    seedSave(first, "offline-quit");
    const GameRun quit =
        gamerun::run("offline-quit", "--seconds 10" + at(lastSeen + 3600), "", false);
    ASSERT_EQ(quit.exitCode, 0) << quit.log;
    ASSERT_EQ(quit.events("offline_collected").size(), 1u);
    EXPECT_NEAR(quit.save["floats"].value("money", 0.0), quit.report.value("balance", 0.0),
                quit.report.value("balance", 0.0) * 1e-6);
    EXPECT_GT(quit.report.value("balance", 0.0), amount);

    // Headless without --now: a fixed clock, so the next run is no later and offers nothing.
    seedSave(first, "offline-again");
    const GameRun again = gamerun::run("offline-again", "--seconds 10", "", false);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_TRUE(again.events("offline_collected").empty());

    // The demo player on a returning save takes the offer instead of waiting under the window.
    seedSave(first, "offline-autoplay");
    const GameRun demo = gamerun::run("offline-autoplay",
                                      "--autoplay --seconds 10" + at(lastSeen + 3600), "", false);
    ASSERT_EQ(demo.exitCode, 0) << demo.log;
    ASSERT_EQ(demo.events("offline_collected").size(), 1u);
    EXPECT_LT(demo.events("offline_collected")[0].value("t", 10.0), 9.0) << "collected at quit";
}

}  // namespace
