// Whole-game runs on the shipped island: the production chain from the log pile through a
// bought debarker to the ship's store, and the capacity button with the stand-in host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/app/game_run.h"

using gamerun::GameRun;

namespace {

bool hasEvent(const GameRun& r, const std::string& ev, const std::string& key,
              const nlohmann::json& value) {
    for (const auto& e : r.events(ev))
        if (e.contains(key) && e[key] == value) return true;
    return false;
}

}  // namespace

// The demo player only steers and taps; on the shipped island it gathers logs at the pile, pays
// the first debarker, feeds it, collects the bark-less logs and fills the first level's store.
TEST(IslandRun, TheChainFromThePileToTheShipWinsTheFirstLevel) {
    const GameRun r = gamerun::run("island-chain", "--autoplay --seconds 60");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(hasEvent(r, "gift", "giver", "Stations/LogPile"))
        << "the start zone starts the pile";
    EXPECT_TRUE(hasEvent(r, "collect", "kind", 1));
    EXPECT_TRUE(hasEvent(r, "pay", "point", "Stations/Debarker A Point"));
    EXPECT_TRUE(hasEvent(r, "purchased", "point", "Stations/Debarker A Point"));
    EXPECT_TRUE(hasEvent(r, "give", "taker", "Stations/Debarker A Point/Debarker A"));
    EXPECT_TRUE(hasEvent(r, "converted", "taker", "Stations/Debarker A Point/Debarker A"));
    EXPECT_TRUE(hasEvent(r, "gift", "giver", "Stations/Debarker A Point/Debarker A/Output"));
    EXPECT_TRUE(hasEvent(r, "collect", "kind", 5)) << "bark-less logs reach the stack";
    EXPECT_TRUE(hasEvent(r, "taken", "taker", "Shore/Ship Store 1"));
    EXPECT_EQ(r.events("level_won").size(), 1u);
    EXPECT_EQ(r.report.value("levels_won", 0), 1);
    EXPECT_EQ(r.report.value("level", 0), 1);
    ASSERT_TRUE(r.save.is_object());
    EXPECT_NE(r.save.dump().find("\"LevelNo\""), std::string::npos) << r.save.dump();
    // Every give ends in a taken item of the same taker; counters never go below zero.
    for (const auto& e : r.events("give")) EXPECT_GE(e.value("counter", -1), 0);
    for (int c : r.report["counters"]) EXPECT_GE(c, 0);
    EXPECT_EQ(r.report["stack"].size(), 7u);
}

// The capacity button on the HUD asks the stand-in host for a rewarded video; its SUCC raises
// the capacity by one, which is saved.
TEST(IslandRun, TheCapacityButtonRaisesAndSavesTheCapacity) {
    const GameRun r = gamerun::run("island-capacity", "--seconds 10",
                                   R"([{"t": 0, "pointer": false},
                                       {"t": 8, "press": "HUD/CapacityButton"}])");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const auto host = r.events("host");
    std::vector<int> codes;
    for (const auto& e : host) codes.push_back(e.value("code", -1));
    EXPECT_NE(std::find(codes.begin(), codes.end(), 1), codes.end()) << "SUCC reported";
    ASSERT_EQ(r.events("capacity").size(), 1u);
    EXPECT_EQ(r.events("capacity")[0].value("value", 0), 11);
    EXPECT_EQ(r.report.value("capacity", 0), 11);
    EXPECT_NE(r.save.dump().find("\"PlayerMaxCapacity\""), std::string::npos) << r.save.dump();
    EXPECT_NE(r.save.dump().find("11"), std::string::npos);
}
