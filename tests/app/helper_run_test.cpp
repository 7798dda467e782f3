// Whole-game run of a hired helper on the shipped island: at level 2 a scripted player pays for
// the debarker, hires the log helper and then stands at the market hall's door; the helper
// alone keeps the debarker fed from the log pile. The script (tests/app/scripts/
// island_walk_helper.json) is written by make_island_walks.py from the save below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/game_run.h"

using gamerun::GameRun;
using nlohmann::json;

namespace {

constexpr const char* kHelper = "Helpers/Log Post/LogHelper";
constexpr const char* kDebarker = "Stations/Debarker A Point/Debarker A";

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

double firstTime(const GameRun& r, const std::string& ev, const std::string& key,
                 const json& value) {
    for (const auto& e : r.events(ev))
        if (e.contains(key) && e[key] == value) return e["t"].get<double>();
    return -1.0;
}

}  // namespace

TEST(HelperRun, TheHiredLogHelperFeedsTheDebarkerWhileThePlayerStandsAtTheMarket) {
    const std::string name = "helper-walk";
    const auto dir = gamerun::runFolder(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "save");
    std::ofstream(dir / "save" / "driftwood-save.json")
        << R"({"format": "driftwood-prefs", "version": 1, "seq": 1,
               "ints": {"HasPlayed": 1, "LevelNo": 1, "Tutorial": 1}})";
    const std::string script =
        fileText(std::string(DRIFTWOOD_SOURCE_DIR) + "/tests/app/scripts/island_walk_helper.json");
    const GameRun r = gamerun::run(name, "--seconds 107", script, false);
    ASSERT_EQ(r.exitCode, 0) << r.log;

    // Level 2: the debarker bought, then the helper hired with logs.
    ASSERT_FALSE(r.events("level_start").empty());
    EXPECT_EQ(r.events("level_start")[0]["level"], 1);
    const double hired = firstTime(r, "hired", "helper", kHelper);
    ASSERT_GT(hired, 0.0) << "the hire point was paid";
    EXPECT_GT(hired, firstTime(r, "purchased", "point", "Stations/Debarker A Point"));
    const double atMarket =
        firstTime(r, "zone_enter", "zone", json("Stations/Market Hall/DoorZone"));
    ASSERT_GT(atMarket, hired);

    // From the door on, the player stands still: it leaves no zone, takes and gives nothing.
    for (const char* ev : {"zone_exit", "collect", "give", "pay"})
        for (const auto& e : r.events(ev))
            EXPECT_LT(e["t"].get<double>(), atMarket) << ev << " " << e.dump();

    // The helper takes at the pile and hands over to the debarker, which converts on.
    int given = 0, converted = 0;
    for (const auto& e : r.events("helper_give"))
        if (e["t"].get<double>() > atMarket) {
            EXPECT_EQ(e["taker"], kDebarker);
            EXPECT_EQ(e["helper"], kHelper);
            ++given;
        }
    for (const auto& e : r.events("converted"))
        if (e["t"].get<double>() > atMarket && e["taker"] == kDebarker) ++converted;
    EXPECT_GE(given, 6);
    EXPECT_GE(converted, 3) << "the debarker converts the helper's logs";
    for (const auto& e : r.events("helper_take")) EXPECT_EQ(e["giver"], "Stations/LogPile");

    // The report lists the helper; what it carries never reached the player's counters.
    ASSERT_EQ(r.report["helpers"].size(), 1u);
    const json& h = r.report["helpers"][0];
    EXPECT_EQ(h["path"], kHelper);
    EXPECT_EQ(h["step"], 0);
    EXPECT_GE(h["delivered"].get<int>(), given);
    EXPECT_EQ(r.report["stack"], r.report["counters"]);
}
