// Runs the real game headless with a scripted finger on the joystick: the woodcutter walks from
// the landing spot (the origin, facing north) straight into the tree that stands 12 m north of
// it, chops it down, and the log counter of the report rises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    fs::path dir;
    nlohmann::json report;
    std::string summary;
};

GameRun runGame(const std::string& name, const std::string& script, double seconds) {
    GameRun run;
    run.dir = fs::temp_directory_path() / ("driftwood-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(run.dir);
    fs::create_directories(run.dir);
    const fs::path input = run.dir / "input.json";
    std::ofstream(input) << script;
    const fs::path report = run.dir / "report.json";
    const fs::path log = run.dir / "log.txt";
    const std::string cmd =
        std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood --headless --seconds " +
        std::to_string(seconds) + " --input " + input.string() + " --report " + report.string() +
        " --save-dir " + (run.dir / "save").string() + " > " + log.string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << log;
    std::ifstream in(report);
    if (in) run.report = nlohmann::json::parse(in, nullptr, false);
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("driftwood: frames=", 0) == 0) run.summary = line;
    return run;
}

TEST(ChopRun, WalkingIntoATreeFellsItAndCreditsLogs) {
    // The start screen holds the island back for its first 5 seconds; half a second of rest
    // on the island, then the finger down with the stick pushed straight up (north).
    const GameRun run = runGame("chop", R"([
        {"t": 0, "pointer": false},
        {"t": 5.5, "pointer": true, "joystick": [0, 1]},
        {"t": 11, "pointer": false}
    ])",
                                35);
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

TEST(ChopRun, StandingStillChopsNothing) {
    const GameRun run = runGame("idle", R"([{"t": 0, "pointer": false}])", 10);
    ASSERT_TRUE(run.report.is_object()) << "no report in " << run.dir;
    EXPECT_EQ(run.report["counters"][1].get<int>(), 0);
    EXPECT_NEAR(run.report["player_position"][0].get<double>(), 0.0, 0.05);
    EXPECT_NEAR(run.report["player_position"][2].get<double>(), 0.0, 0.05);
}

}  // namespace
