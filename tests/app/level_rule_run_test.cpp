// Whole-game run past the authored levels (a long run: optimised build only): from a save at the
// eleventh level the demo player wins level after level made by the level rule, each naming the
// authored layout it uses, never the same layout twice in a row, and a second run from the same
// save plays the same levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

gamerun::GameRun playFromTheEleventhLevel(const std::string& name) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const nlohmann::json save = {{"format", "driftwood-prefs"},
                                 {"version", 1},
                                 {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}, {"LevelNo", 10}}}};
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
    return gamerun::run(name, "--autoplay --seconds 1500", "", false);
}

TEST(LongRun, TheDemoPlayerWinsMadeLevelsThatNameTheirLayouts) {
    const gamerun::GameRun first = playFromTheEleventhLevel("level-rule-a");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const auto starts = first.events("level_start");
    const auto wins = first.events("level_won");
    ASSERT_GE(wins.size(), 3u) << "the demo player should win three made levels in 25 minutes";
    ASSERT_GE(starts.size(), wins.size());
    std::string before;
    for (size_t i = 0; i < starts.size(); ++i) {
        const nlohmann::json& s = starts[i];
        EXPECT_EQ(s.value("level", -1), int(10 + i));
        const std::string layout = s.value("layout", "");
        EXPECT_EQ(layout.rfind("Level", 0), 0u) << s.dump();
        EXPECT_NE(layout, before) << s.dump();
        before = layout;
        EXPECT_EQ(s["stores"].size(), s.value("slots", 0u)) << s.dump();
    }
    for (size_t i = 0; i < wins.size(); ++i) EXPECT_EQ(wins[i].value("level", -1), int(10 + i));

    // The same levels from the same save: the rule depends on the level number alone.
    const gamerun::GameRun second = playFromTheEleventhLevel("level-rule-b");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    const auto again = second.events("level_start");
    ASSERT_EQ(again.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(again[i]["layout"], starts[i]["layout"]);
        EXPECT_EQ(again[i]["stores"], starts[i]["stores"]);
    }
}

}  // namespace
