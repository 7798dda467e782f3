// Runs the real game headless with a scripted finger on the joystick: the woodcutter walks from
// the landing spot (the origin, facing north) straight into the tree that stands 12 m north of
// it, chops it down, and the log counter of the report rises.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

gamerun::GameRun runGame(const std::string& name, const std::string& script, double seconds) {
    gamerun::GameRun run = gamerun::run(name, "--seconds " + std::to_string(seconds), script);
    EXPECT_EQ(run.exitCode, 0) << "see " << run.dir / "log.txt";
    return run;
}

TEST(ChopRun, WalkingIntoATreeFellsItAndCreditsLogs) {
    // The start screen holds the island back for its first 5 seconds and the main scene's
    // loader covers it for 2.5 more; half a second of rest on the island, then the finger down
    // with the stick pushed straight up (north).
    const gamerun::GameRun run = runGame("chop", R"([
        {"t": 0, "pointer": false},
        {"t": 8, "pointer": true, "joystick": [0, 1]},
        {"t": 13.5, "pointer": false}
    ])",
                                         37.5);
    ASSERT_TRUE(run.report.is_object()) << "no report in " << run.dir;
    ASSERT_TRUE(run.report.contains("counters"));
    ASSERT_EQ(run.report["counters"].size(), 7u);
    EXPECT_GT(run.report["counters"][1].get<int>(), 0);
    // The felled tree no longer blocks the way: the walk went on past it.
    ASSERT_EQ(run.report["player_position"].size(), 3u);
    EXPECT_GT(run.report["player_position"][2].get<double>(), 12.5);
    EXPECT_NE(run.summary.find("logs=" + std::to_string(run.report["counters"][1].get<int>())),
              std::string::npos)
        << run.summary;
}

TEST(ChopRun, StandingStillBesideATrunkFellsIt) {
    // A short step east, then north until the woodcutter stands beside the trunk 12 m north
    // (the trunk on its left, not in front), and the finger lifted: it stands there and the
    // tree must still come down.
    const gamerun::GameRun run = runGame("chop-beside", R"([
        {"t": 0, "pointer": false},
        {"t": 8, "pointer": true, "joystick": [1, 0]},
        {"t": 8.19, "pointer": true, "joystick": [0, 1]},
        {"t": 10.49, "pointer": false}
    ])",
                                         18.5);
    ASSERT_TRUE(run.report.is_object()) << "no report in " << run.dir;
    ASSERT_EQ(run.report["player_position"].size(), 3u);
    const double x = run.report["player_position"][0].get<double>();
    const double z = run.report["player_position"][2].get<double>();
    // Beside the trunk (its centre at x 0, z 12): a side-by-side distance, not a push into it.
    EXPECT_GT(x, 1.0);
    EXPECT_LT(x, 1.3);
    EXPECT_NEAR(z, 12.0, 0.3);
    EXPECT_EQ(run.report["counters"][1].get<int>(), 3) << "one tree's logs";
}

// A back that holds two logs takes two of the tree's three and says it is full; nothing more
// is carried however long the woodcutter stays.
TEST(ChopRun, AFullBackTakesNoMoreLogsAndSaysSo) {
    const fs::path dir = gamerun::runFolder("chop-full");
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "driftwood-save.json")
        << R"({"format": "driftwood-prefs", "version": 1, "ints": {"PlayerMaxCapacity": 2}})";
    const gamerun::GameRun run = gamerun::run("chop-full", "--seconds 25", R"([
        {"t": 0, "pointer": false},
        {"t": 8, "pointer": true, "joystick": [1, 0]},
        {"t": 8.19, "pointer": true, "joystick": [0, 1]},
        {"t": 10.49, "pointer": false}
    ])",
                                              false);
    ASSERT_EQ(run.exitCode, 0) << "see " << run.dir / "log.txt";
    ASSERT_TRUE(run.report.is_object()) << "no report in " << run.dir;
    EXPECT_EQ(run.report["capacity"], 2);
    EXPECT_EQ(run.report["counters"][1].get<int>(), 2);
    EXPECT_EQ(run.report["stack"][1].get<int>(), 2) << "what is counted is carried";
    bool full = false;
    for (const auto& e : run.events("sign")) full = full || e["text"] == "满了";
    EXPECT_TRUE(full) << "no full sign over the woodcutter";
}

TEST(ChopRun, StandingStillChopsNothing) {
    const gamerun::GameRun run = runGame("idle", R"([{"t": 0, "pointer": false}])", 10);
    ASSERT_TRUE(run.report.is_object()) << "no report in " << run.dir;
    EXPECT_EQ(run.report["counters"][1].get<int>(), 0);
    EXPECT_NEAR(run.report["player_position"][0].get<double>(), 0.0, 0.05);
    EXPECT_NEAR(run.report["player_position"][2].get<double>(), 0.0, 0.05);
}

}  // namespace
