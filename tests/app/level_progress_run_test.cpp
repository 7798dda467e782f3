// Whole-game runs of a level left in the middle: the demo player plays into the second level
// and quits; the next launch over the same save shows the same island (bought points, part
// payments, fills, the helper and the stack) before anyone moves. A bought world stays shown
// through a restart and a level won. Saves without the level's keys, from another level or with
// values that no longer fit, start a fresh level or are clamped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

/// The level's station keys of a save ("level." ...), as one object.
nlohmann::json levelKeys(const gamerun::GameRun& r) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : r.save["ints"].items())
        if (key.rfind("level.", 0) == 0) out[key] = value;
    return out;
}

nlohmann::json helperSteps(const gamerun::GameRun& r) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& h : r.report["helpers"]) out.push_back({h["path"], h["step"]});
    return out;
}

/// Clears the run's folder and writes `ints` and `floats` as its save.
void seedSave(const std::string& name, const nlohmann::json& ints, const nlohmann::json& floats) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const nlohmann::json save = {
        {"format", "driftwood-prefs"}, {"version", 1}, {"ints", ints}, {"floats", floats}};
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
}

/// The report's entry of the taker at `path` (null when there is none).
nlohmann::json takerAt(const gamerun::GameRun& r, const std::string& path) {
    for (const auto& t : r.report["takers"])
        if (t["path"] == path) return t;
    return nullptr;
}

// The island comes up at about 5.03 s; 320 frames end a few frames after every saved station
// is back and before a machine has converted anything.
constexpr const char* kJustAfterTheLoad = "--frames 320";

TEST(LevelProgressRun, AQuitInTheMiddleOfLevelTwoComesBackAsItWasLeft) {
    const std::string name = "level-progress";
    const gamerun::GameRun left = gamerun::run(name, "--autoplay --seconds 75");
    ASSERT_EQ(left.exitCode, 0) << left.log;
    ASSERT_EQ(left.save["ints"].value("LevelNo", -1), 1) << "the run should end in level 2";
    const nlohmann::json kept = levelKeys(left);
    EXPECT_EQ(kept.value("level.number", -1), 1) << kept.dump();
    EXPECT_FALSE(left.report["purchased"].empty());
    EXPECT_FALSE(left.report["helpers"].empty()) << "the demo player hires a helper in level 2";

    const gamerun::GameRun back = gamerun::run(name, kJustAfterTheLoad, "", false);
    ASSERT_EQ(back.exitCode, 0) << back.log;
    EXPECT_EQ(back.report["purchased"], left.report["purchased"]);
    EXPECT_EQ(back.report["takers"], left.report["takers"]);
    EXPECT_EQ(back.report["stack"], left.report["stack"]);
    EXPECT_EQ(helperSteps(back), helperSteps(left));
    // Saved again as it came back: the same points, payments, fills and counters.
    EXPECT_EQ(levelKeys(back), kept);
    for (int k = 0; k < 7; ++k) {
        const std::string key = "carried" + std::to_string(k);
        EXPECT_EQ(back.save["ints"].value(key, -1), left.save["ints"].value(key, -2)) << key;
    }
    const auto restored = back.events("level_restored");
    ASSERT_EQ(restored.size(), 1u) << back.log;
    EXPECT_EQ(restored[0]["level"], 1);
    EXPECT_GT(restored[0]["stations"].get<int>(), 0);
    // Nothing was paid again: the points came back bought.
    EXPECT_TRUE(back.events("pay").empty());
    EXPECT_EQ(back.log.find("[warning] LevelProgress"), std::string::npos) << back.log;
}

TEST(LevelProgressRun, ABoughtWorldStaysShownThroughARestartAndALevelWon) {
    const std::string name = "world-kept";
    seedSave(name, {{"HasPlayed", 1}, {"Tutorial", 1}},
             {{"money", 130000.0}, {"farmValue", 0.0}, {"gameSpeed", 1.0}});
    // Enough for world 2 (120000) and too little to start saving for world 3 afterwards.
    const std::string buy =
        R"([{"t": 8, "press": "HUD/WorldWindowButton"}, {"t": 8.7, "press": "HUD/WorldWindow/Next"},
            {"t": 9.4, "press": "HUD/WorldWindow/Purchase"},
            {"t": 10.1, "press": "HUD/WorldWindow/Panel/Close"}])";
    const gamerun::GameRun bought = gamerun::run(name, "--seconds 11", buy, false);
    ASSERT_EQ(bought.exitCode, 0) << bought.log;
    ASSERT_EQ(bought.events("world_bought").size(), 1u) << bought.log;
    EXPECT_EQ(bought.report["world"], 1);
    EXPECT_EQ(bought.save["ints"].value("worldOwned", -1), 1);

    // The next launch shows it from the start; the demo player wins the level and the next
    // level shows it too, with nothing paid for it again.
    const gamerun::GameRun played = gamerun::run(name, "--autoplay --seconds 150", "", false);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    ASSERT_FALSE(played.events("level_won").empty()) << played.log;
    EXPECT_GE(played.events("level_start").size(), 2u);
    EXPECT_EQ(played.report["world"], 1);
    for (const auto& e : played.events("spend")) EXPECT_NE(e["what"], "world") << e.dump();
    EXPECT_EQ(played.save["ints"].value("worldLevel", -1), 1);
    EXPECT_EQ(played.save["ints"].value("worldOwned", -1), 1);
    // The won level left nothing of itself: the saved level is the one played now.
    EXPECT_EQ(played.save["ints"].value("level.number", -1),
              played.save["ints"].value("LevelNo", -2));
}

TEST(LevelProgressRun, SavesWithoutTheLevelOrFromAnotherLevelStartAFreshLevel) {
    struct Case {
        const char* name;
        nlohmann::json level;  // level keys beside a returning player's in level 2
    };
    const Case cases[] = {
        {"no-level-keys", nlohmann::json::object()},
        {"other-level",
         {{"level.number", 0},
          {"level.bought.Stations/Debarker A Point", 1},
          {"level.fill.Shore/Ship Store 1", 3}}},
    };
    for (const Case& c : cases) {
        nlohmann::json ints = {{"HasPlayed", 1}, {"Tutorial", 1}, {"LevelNo", 1}};
        ints.update(c.level);
        seedSave(c.name, ints, {{"money", 10.0}, {"gameSpeed", 1.0}});
        const gamerun::GameRun r = gamerun::run(c.name, kJustAfterTheLoad, "", false);
        ASSERT_EQ(r.exitCode, 0) << c.name << r.log;
        EXPECT_TRUE(r.report["purchased"].empty()) << c.name;
        for (const auto& t : r.report["takers"]) EXPECT_EQ(t["count"], 0) << c.name << t.dump();
        EXPECT_TRUE(r.events("level_restored").empty()) << c.name;
        // The level saved now is this one, as it starts.
        EXPECT_EQ(levelKeys(r), (nlohmann::json{{"level.number", 1}})) << c.name;
    }
}

TEST(LevelProgressRun, StaleOrOutOfRangeValuesAreIgnoredOrClampedSafely) {
    const std::string name = "level-stale";
    seedSave(name,
             {{"HasPlayed", 1},
              {"Tutorial", 1},
              {"LevelNo", 0},
              {"level.number", 0},
              {"level.bought.Stations/Nowhere", 1},                    // no such point
              {"level.paid.Stations/Debarker A Point", 3},             // a part payment
              {"level.fill.Shore/Ship Store 1", 999},                  // above its 8 slots
              {"level.fill.Stations/Debarker B Point/Debarker B", 5},  // a machine not bought
              {"level.oops", 2},                                       // not a station's value
              {"carried1", -4},
              {"carried5", 3}},
             {{"money", 10.0}, {"gameSpeed", 1.0}});
    const gamerun::GameRun r = gamerun::run(name, "--seconds 10", "", false);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // The only store is left one short of full: the level is won by a delivery, not a launch.
    const nlohmann::json store = takerAt(r, "Shore/Ship Store 1");
    ASSERT_TRUE(store.is_object()) << r.report["takers"].dump();
    const int shortOfFull = store["max"].get<int>() - 1;
    EXPECT_EQ(store["count"], shortOfFull);
    EXPECT_TRUE(r.events("level_won").empty());
    EXPECT_TRUE(r.report["purchased"].empty());
    EXPECT_EQ(r.report["stack"][1], 0);
    EXPECT_EQ(r.report["stack"][5], 3);
    for (const char* what :
         {"Stations/Nowhere", "level.oops", "Ship Store 1", "Stations/Debarker B Point/Debarker B"})
        EXPECT_NE(r.log.find(what), std::string::npos) << what << " is not named\n" << r.log;
    // Saved again as it stands: the payment and the clamped fill kept, the rest gone.
    EXPECT_EQ(levelKeys(r), (nlohmann::json{{"level.number", 0},
                                            {"level.paid.Stations/Debarker A Point", 3},
                                            {"level.fill.Shore/Ship Store 1", shortOfFull}}));
}

}  // namespace
