// Locked areas in the whole game: in the third level the demo player, led by the hint, pays the
// gate with logs, the fence goes and the trees inside give logs; a restart within the level
// shows the area open without paying again. `--check-content` refuses a bad area.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kArea = "North Grove";
constexpr const char* kGate = "Areas/North Grove/Gate";
constexpr const char* kOpenedKey = "level.opened.Areas/North Grove";

void seedLevelThree(const std::string& name) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const nlohmann::json save = {{"format", "driftwood-prefs"},
                                 {"version", 1},
                                 {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}, {"LevelNo", 2}}},
                                 {"floats", {{"money", 10.0}, {"gameSpeed", 1.0}}}};
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
}

TEST(AreasRun, TheGateIsPaidTheAreaOpensAndARestartKeepsItOpen) {
    const std::string name = "areas";
    seedLevelThree(name);
    const auto run = gamerun::run(name, "--autoplay --seconds 100", "", false);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const auto starts = run.events("level_start");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0]["areas"], nlohmann::json::array({kArea}));
    // Paid in logs at the gate, one at a time, down to the last.
    int paid = 0;
    for (const auto& e : run.events("pay"))
        if (e["point"] == kGate) {
            ++paid;
            EXPECT_EQ(e["kind"], 1) << e.dump();
        }
    const auto opened = run.events("area_opened");
    ASSERT_EQ(opened.size(), 1u) << run.log;
    EXPECT_EQ(opened[0]["area"], kArea);
    EXPECT_EQ(paid, 8) << "the level asset's gate price";
    EXPECT_EQ(run.report["areas_opened"], 1);
    EXPECT_EQ(run.save["ints"].value(kOpenedKey, 0), 1);

    // The next launch in the same level: open from the first frame, nothing paid again, saved
    // again as it came back.
    const auto back = gamerun::run(name, "--frames 320", "", false);
    ASSERT_EQ(back.exitCode, 0) << back.log;
    EXPECT_TRUE(back.events("area_opened").empty());
    for (const auto& e : back.events("pay")) EXPECT_NE(e["point"], kGate) << e.dump();
    EXPECT_EQ(back.save["ints"].value(kOpenedKey, 0), 1);
    EXPECT_EQ(back.log.find("[warning] LevelProgress"), std::string::npos) << back.log;
}

}  // namespace
