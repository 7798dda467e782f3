// Whole-game runs on the shipped island driven by input scripts, the way a player's finger
// would: the walks read the tutorial, steer along straight legs and stop on the station pads.
// The scripts live in tests/app/scripts/ (island_walk_*.json, written by make_island_walks.py
// against the real game); the checks are on what the run records: the trace, the report and
// the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

using gamerun::GameRun;
using nlohmann::json;

namespace {

const std::string kPoint = "Stations/Debarker A Point";
const std::string kDebarker = "Stations/Debarker A Point/Debarker A";
const std::string kOutput = "Stations/Debarker A Point/Debarker A/Output";

struct Walk {
    std::string text;
    json steps;
    /// Game time of the last step; the run goes on a few seconds past it.
    double lastStep = 0;
};

Walk loadWalk(const std::string& name) {
    Walk walk;
    std::ifstream in(std::string(DRIFTWOOD_SOURCE_DIR) + "/tests/app/scripts/island_walk_" + name +
                     ".json");
    std::stringstream all;
    all << in.rdbuf();
    walk.text = all.str();
    walk.steps = json::parse(walk.text, nullptr, false);
    if (walk.steps.is_array())
        for (const auto& s : walk.steps) walk.lastStep = std::max(walk.lastStep, s.value("t", 0.0));
    return walk;
}

GameRun runWalk(const std::string& name, const Walk& walk, double seconds) {
    return gamerun::run("walk-" + name, "--seconds " + std::to_string(seconds), walk.text);
}

/// Events `ev` whose `key` is `value`.
std::vector<json> eventsWith(const GameRun& r, const std::string& ev, const std::string& key,
                             const json& value) {
    std::vector<json> out;
    for (const auto& e : r.events(ev))
        if (e.contains(key) && e[key] == value) out.push_back(e);
    return out;
}

/// Position in the trace of the first event `ev` with `key` == `value` (-1 when none).
long firstAt(const GameRun& r, const std::string& ev, const std::string& key = "",
             const json& value = nullptr) {
    for (size_t i = 0; i < r.trace.size(); ++i) {
        const json& e = r.trace[i];
        if (e.value("ev", "") != ev) continue;
        if (key.empty() || (e.contains(key) && e[key] == value)) return long(i);
    }
    return -1;
}

long lastAt(const GameRun& r, const std::string& ev, const std::string& key, const json& value) {
    long at = -1;
    for (size_t i = 0; i < r.trace.size(); ++i) {
        const json& e = r.trace[i];
        if (e.value("ev", "") == ev && e.contains(key) && e[key] == value) at = long(i);
    }
    return at;
}

/// The `counter` values of a list of events.
std::vector<int> counters(const std::vector<json>& events, const char* key = "counter") {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.value(key, -1));
    return out;
}

std::vector<int> countUp(int from, int to) {
    std::vector<int> out;
    for (int v = from; v <= to; ++v) out.push_back(v);
    return out;
}

std::vector<int> countDown(int from, int to) {
    std::vector<int> out;
    for (int v = from; v >= to; --v) out.push_back(v);
    return out;
}

void expectAllZero(const json& list, const char* what) {
    ASSERT_TRUE(list.is_array()) << what;
    EXPECT_EQ(list.size(), 7u) << what;
    for (const auto& v : list) EXPECT_EQ(v.get<int>(), 0) << what << ": " << list.dump();
}

/// The pays of the debarker's point bring its price down one by one to 0, then it is bought
/// once. Returns the number of pays (the price asked at the start).
int expectPaidOff(const GameRun& r) {
    const auto pays = eventsWith(r, "pay", "point", kPoint);
    EXPECT_FALSE(pays.empty());
    if (pays.empty()) return 0;
    const int price = pays.front().value("price", -1) + 1;
    EXPECT_EQ(counters(pays, "price"), countDown(price - 1, 0));
    for (const auto& p : pays) EXPECT_EQ(p.value("kind", -1), 1) << "paid in logs";
    EXPECT_EQ(eventsWith(r, "purchased", "point", kPoint).size(), 1u);
    EXPECT_LT(lastAt(r, "pay", "point", kPoint), firstAt(r, "purchased", "point", kPoint));
    EXPECT_NE(r.report["purchased"].dump().find(kPoint), std::string::npos)
        << r.report["purchased"].dump();
    return price;
}

/// What was handed to the debarker comes back out of its giver: `gives` logs leave the stack
/// (counter falling to 0, never below), each is taken, converted and generated at the output.
void expectConverted(const GameRun& r, int gives) {
    const auto given = eventsWith(r, "give", "taker", kDebarker);
    ASSERT_EQ(int(given.size()), gives);
    ASSERT_GT(gives, 0);
    EXPECT_EQ(counters(given), countDown(gives - 1, 0));
    for (const auto& g : given) EXPECT_EQ(g.value("kind", -1), 1);
    const auto taken = eventsWith(r, "taken", "taker", kDebarker);
    EXPECT_EQ(counters(taken, "count"), countUp(1, gives));
    EXPECT_EQ(int(eventsWith(r, "converted", "taker", kDebarker).size()), gives);
    EXPECT_EQ(counters(eventsWith(r, "gift", "giver", kOutput), "count"), countUp(1, gives));
    EXPECT_LT(firstAt(r, "purchased", "point", kPoint), firstAt(r, "give", "taker", kDebarker));
    EXPECT_LT(firstAt(r, "give", "taker", kDebarker), firstAt(r, "taken", "taker", kDebarker));
    EXPECT_LT(firstAt(r, "taken", "taker", kDebarker), firstAt(r, "converted", "taker", kDebarker));
    EXPECT_LT(firstAt(r, "converted", "taker", kDebarker), firstAt(r, "gift", "giver", kOutput));
    EXPECT_LT(firstAt(r, "gift", "giver", kOutput), firstAt(r, "collect", "kind", 5));
    // Everything converted: the machine stands empty at the end.
    bool listed = false;
    for (const auto& t : r.report["takers"])
        if (t.value("path", "") == kDebarker) {
            listed = true;
            EXPECT_EQ(t.value("count", -1), 0);
        }
    EXPECT_TRUE(listed) << r.report["takers"].dump();
}

void expectFirstRunSave(const GameRun& r) {
    ASSERT_TRUE(r.save.is_object()) << "no save in " << r.dir;
    const json& ints = r.save["ints"];
    EXPECT_EQ(ints.value("HasPlayed", 0), 1) << r.save.dump();
    EXPECT_FALSE(ints.contains("PlayerMaxCapacity")) << "the capacity was never raised";
    EXPECT_FALSE(ints.contains("LevelNo")) << "no level was won";
    EXPECT_EQ(r.report.value("capacity", 0), 10);
}

}  // namespace

// Logs from a pickup and the pile fill the stack (a full stack refuses the next pickup), half of
// them buy the debarker, the rest go in, come out bark-less, are collected, and the trash point
// takes the whole stack.
TEST(IslandWalk, GatheredLogsBuyAndFeedTheDebarkerAndTheTrashEmptiesTheStack) {
    const Walk walk = loadWalk("debarker");
    ASSERT_TRUE(walk.steps.is_array()) << "unreadable script";
    const GameRun r = runWalk("debarker", walk, walk.lastStep + 5);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("input script:"), std::string::npos) << r.log;

    const auto logs = eventsWith(r, "collect", "kind", 1);
    ASSERT_FALSE(logs.empty());
    const int gathered = int(logs.size());
    EXPECT_EQ(gathered, 10) << "the walk fills the stack to its capacity";
    EXPECT_EQ(counters(logs), countUp(1, gathered));
    EXPECT_EQ(counters(logs, "total"), countUp(1, gathered)) << "only logs are carried";
    EXPECT_FALSE(eventsWith(r, "collect_refused", "kind", 1).empty())
        << "the full stack passes a pickup";
    EXPECT_LT(lastAt(r, "collect", "kind", 1), firstAt(r, "pay", "point", kPoint));

    const int price = expectPaidOff(r);
    ASSERT_GT(price, 0);
    ASSERT_LT(price, gathered);
    expectConverted(r, gathered - price);

    const auto barkless = eventsWith(r, "collect", "kind", 5);
    EXPECT_EQ(counters(barkless), countUp(1, gathered - price));
    EXPECT_EQ(counters(barkless, "total"), countUp(1, gathered - price));

    const auto trash = r.events("trash");
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(trash[0].value("items", -1), gathered - price) << "the bark-less logs on the back";
    EXPECT_LT(lastAt(r, "collect", "kind", 5), firstAt(r, "trash"));
    expectAllZero(r.report["stack"], "stack");
    expectAllZero(r.report["counters"], "counters");
    EXPECT_EQ(r.report.value("total", -1), 0);
    expectFirstRunSave(r);
}

// Logs sold at the market hall: the door zone opens the panel, its sell button turns the logs
// into coins, and the trash point, which only asks to throw away what is on the back, leaves
// the emptied back and the coins alone.
TEST(IslandWalk, LogsSoldAtTheMarketThenTheTrashPointLeavesTheCoins) {
    const Walk walk = loadWalk("market");
    ASSERT_TRUE(walk.steps.is_array()) << "unreadable script";
    double pressAt = -1;
    for (const auto& s : walk.steps)
        if (s.value("press", "") == "HUD/MarketPanel/SellButton") pressAt = s.value("t", 0.0);
    ASSERT_GT(pressAt, 0) << "the script presses the sell button";

    // Stopped a second after the press: the coins are counted, the logs are gone.
    const GameRun sold = runWalk("market-sold", walk, pressAt + 1);
    ASSERT_EQ(sold.exitCode, 0) << sold.log;
    const auto logs = eventsWith(sold, "collect", "kind", 1);
    ASSERT_FALSE(logs.empty());
    const int gathered = logs.back().value("counter", 0);
    ASSERT_GE(gathered, 3);
    const auto sales = sold.events("sale");
    ASSERT_EQ(sales.size(), 1u) << "the door zone opened the panel and the press sold";
    const int coins = sales[0].value("coins", -1);
    EXPECT_EQ(coins, gathered / 1);  // the authored rate: one log makes a coin
    EXPECT_EQ(sold.report["counters"][0].get<int>(), coins);
    EXPECT_EQ(sold.report["counters"][1].get<int>(), 0);
    EXPECT_TRUE(sold.events("pay").empty()) << "nothing was bought on the way";
    int onTheBack = 0;
    for (const auto& n : sold.report["stack"]) onTheBack += n.get<int>();

    EXPECT_EQ(onTheBack, 0) << "every log was sold";

    const GameRun r = runWalk("market", walk, walk.lastStep + 5);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("input script:"), std::string::npos) << r.log;
    ASSERT_EQ(r.events("sale").size(), 1u);
    EXPECT_EQ(r.events("sale")[0], sales[0]) << "the same run up to the sale";
    EXPECT_TRUE(r.events("trash").empty()) << "nothing on the back, nothing to throw away";
    expectAllZero(r.report["stack"], "stack");
    EXPECT_EQ(r.report["counters"][0].get<int>(), coins) << "the coins are kept";
    EXPECT_EQ(r.report.value("total", -1), 0);
    expectFirstRunSave(r);
}

// Felled trees credit logs without carried items; those logs still pay for the debarker and
// feed it (each step makes the item it sends), and no counter goes below zero.
TEST(IslandWalk, LogsCreditedByChoppingPayForAndFeedTheDebarker) {
    const Walk walk = loadWalk("chop");
    ASSERT_TRUE(walk.steps.is_array()) << "unreadable script";
    const GameRun r = runWalk("chop", walk, walk.lastStep + 4);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("input script:"), std::string::npos) << r.log;

    const long firstPay = firstAt(r, "pay", "point", kPoint);
    ASSERT_GE(firstPay, 0);
    const long firstLog = firstAt(r, "collect", "kind", 1);
    EXPECT_TRUE(firstLog < 0 || firstLog > lastAt(r, "give", "taker", kDebarker))
        << "no log was picked up before the debarker had them all";
    const int price = expectPaidOff(r);
    const int gives = int(eventsWith(r, "give", "taker", kDebarker).size());
    EXPECT_EQ(price + gives, 6) << "two felled trees, three logs each";
    expectConverted(r, gives);
    EXPECT_EQ(counters(eventsWith(r, "collect", "kind", 5)), countUp(1, gives));
    for (const auto& c : r.report["counters"]) EXPECT_GE(c.get<int>(), 0);
    EXPECT_EQ(r.report["counters"][5].get<int>(), gives);
}
