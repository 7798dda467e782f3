// Whole-game runs of the idle layer: an input script presses through the HUD's windows (build,
// research, boost, reward, world), then a second launch over the same save folder shows what
// was bought restored: counts and prices, buildings at their points, rewards as buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuildRows = "HUD/BuildWindow/Panel/Scroll/Content/BuildButton_";
constexpr const char* kResearchRows = "HUD/UpgradeWindow/Panel/Scroll/Content/UpgradeButton_";

/// Clears the run's folder and writes a save in it: a returning player (no tutorial panel)
/// with money to spend and one reward waiting.
void seedSave(const std::string& name, double money, int rewards) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    nlohmann::json save = {
        {"format", "driftwood-prefs"},
        {"version", 1},
        {"ints",
         {{"HasPlayed", 1}, {"Tutorial", 1}, {"worldLevel", 0}, {"randomRewardCount", rewards}}},
        {"floats", {{"money", money}, {"farmValue", 0.0}, {"gameSpeed", 1.0}}}};
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
}

std::string press(double t, const std::string& path) {
    return nlohmann::json{{"t", t}, {"press", path}}.dump();
}

/// Presses through every window that spends or pays: two buildings of row 0 and one of row
/// 1, a research level of row 0, the x3 boost, the waiting reward and the second world.
std::string shoppingScript() {
    const std::vector<std::string> steps = {
        press(8.0, "HUD/TapMoneyButton"),
        press(8.5, "HUD/BuildWindowButton"),
        press(9.2, std::string(kBuildRows) + "0/Buy"),
        press(9.6, std::string(kBuildRows) + "0/Buy"),
        press(10.0, std::string(kBuildRows) + "1/Buy"),
        press(10.4, "HUD/BuildWindow/Panel/Close"),
        press(11.0, "HUD/ResearchWindowButton"),
        press(11.7, std::string(kResearchRows) + "0/Buy"),
        press(12.1, "HUD/UpgradeWindow/Panel/Close"),
        press(12.7, "HUD/BoostWindowButton"),
        press(13.3, "HUD/BoostWindow/Use3"),
        press(13.7, "HUD/BoostWindow/Panel/Close"),
        press(14.3, "HUD/RewardButtons/RewardButton"),
        press(15.0, "HUD/RewardWindow/Collect"),
        press(15.6, "HUD/WorldWindowButton"),
        press(16.3, "HUD/WorldWindow/Next"),
        press(16.9, "HUD/WorldWindow/Purchase"),
        press(17.5, "HUD/WorldWindow/Panel/Close"),
        press(18.0, "HUD/StatsWindowButton"),
        press(18.6, "HUD/StatsWindow/Panel/Close"),
        press(19.0, "HUD/SettingsButton"),
        press(19.6, "HUD/SettingsWindow/Panel/Close"),
    };
    std::string script = "[";
    for (size_t i = 0; i < steps.size(); ++i) script += (i ? ",\n" : "") + steps[i];
    return script + "]";
}

/// The points of each row of the shipped build catalogue.
nlohmann::json catalogueRowPoints() {
    std::ifstream in(fs::path(DRIFTWOOD_SOURCE_DIR) / "content" / "assets" / "idle" / "build.json");
    const nlohmann::json assets = nlohmann::json::parse(in, nullptr, false);
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& item : assets["catalogue"]["buildItems"])
        rows.push_back(item["itemPrefab"]["objPoints"]);
    return rows;
}

/// The shipped build catalogue's starting prices and the growth of a price at each purchase.
struct CataloguePrices {
    std::vector<int> start;
    double growth = 2.0;
    int after(int price) const { return int(std::lround(double(price) * growth)); }
};
CataloguePrices cataloguePrices() {
    std::ifstream in(fs::path(DRIFTWOOD_SOURCE_DIR) / "content" / "assets" / "idle" / "build.json");
    const nlohmann::json assets = nlohmann::json::parse(in, nullptr, false);
    CataloguePrices prices;
    for (const auto& p : assets["state"]["buildPrices"]) prices.start.push_back(p.get<int>());
    prices.growth = assets["catalogue"].value("priceGrowth", 2.0);
    return prices;
}

int saved(const gamerun::GameRun& r, const std::string& key) {
    return r.save["ints"].value(key, -1);
}

TEST(IdleWindowsRun, PurchasesThroughTheWindowsAreSpentTracedAndRestoredOnTheNextLaunch) {
    const std::string name = "idle-windows";
    seedSave(name, 200000.0, 1);
    const gamerun::GameRun first = gamerun::run(name, "--seconds 21", shoppingScript(), false);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(first.log.find("no interface object"), std::string::npos) << first.log;

    // The loader brought the features up in order, each stage once.
    std::vector<int> stages;
    for (const auto& e : first.events("loader")) stages.push_back(e["stage"]);
    EXPECT_EQ(stages, (std::vector<int>{20, 40, 60, 80, 100}));

    // Every purchase was paid at its price, in the order pressed.
    std::vector<std::pair<std::string, int>> spent;
    for (const auto& e : first.events("spend")) spent.emplace_back(e["what"], e["price"]);
    const CataloguePrices prices = cataloguePrices();
    ASSERT_GE(prices.start.size(), 2u);
    const int second0 = prices.after(prices.start[0]);
    const int third0 = prices.after(second0);
    const int second1 = prices.after(prices.start[1]);
    ASSERT_EQ(spent.size(), 5u);
    EXPECT_EQ(spent[0], (std::pair<std::string, int>{"build", prices.start[0]}));
    EXPECT_EQ(spent[1], (std::pair<std::string, int>{"build", second0}));
    EXPECT_EQ(spent[2], (std::pair<std::string, int>{"build", prices.start[1]}));
    EXPECT_EQ(spent[3].first, "research");
    EXPECT_EQ(spent[4].first, "world");
    const auto builds = first.events("build");
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_EQ(builds[1]["row"], 0);
    EXPECT_EQ(builds[1]["count"], 2);
    EXPECT_EQ(builds[1]["price"], third0);
    EXPECT_EQ(builds[2]["row"], 1);
    EXPECT_EQ(builds[2]["price"], second1);
    const auto research = first.events("research");
    ASSERT_EQ(research.size(), 1u);
    EXPECT_EQ(research[0]["row"], 0);
    EXPECT_EQ(research[0]["level"], 1);
    const auto boost = first.events("boost");
    ASSERT_EQ(boost.size(), 1u);
    EXPECT_EQ(boost[0]["factor"], 3);
    const auto collected = first.events("reward_collected");
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]["amount"], 5000);
    const auto worlds = first.events("world_bought");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0]["index"], 1);
    EXPECT_FALSE(first.events("income").empty());

    // The report agrees with the trace.
    EXPECT_EQ(first.report["builds"], (nlohmann::json{2, 1, 0, 0, 0}));
    EXPECT_EQ(first.report["research"][0], 1);
    EXPECT_EQ(first.report["boost"], 3);
    EXPECT_LT(first.report["money"].get<double>(), 200000.0);
    EXPECT_GE(first.report["farm_worth"].get<double>(), 0.0);

    // The save holds what was bought.
    EXPECT_EQ(saved(first, "build_count0"), 2);
    EXPECT_EQ(saved(first, "build_price0"), third0);
    EXPECT_EQ(saved(first, "build_count1"), 1);
    EXPECT_EQ(saved(first, "build_price1"), second1);
    EXPECT_EQ(saved(first, "researchStatus0"), 1);
    EXPECT_EQ(saved(first, "researchPrice0"), research[0]["price"].get<int>());
    EXPECT_EQ(saved(first, "worldLevel"), 1);
    EXPECT_EQ(saved(first, "randomRewardCount"), first.report["rewards_pending"].get<int>());

    // The next launch over the same folder restores it all without a press.
    const gamerun::GameRun second = gamerun::run(name, "--seconds 8", "", false);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(second.report["builds"], first.report["builds"]);
    EXPECT_EQ(second.report["research"], first.report["research"]);
    EXPECT_TRUE(second.events("build").empty());
    EXPECT_TRUE(second.events("spend").empty());
    // The buildings stand at their rows' first points of the catalogue, as they did when
    // they were bought.
    const nlohmann::json points = catalogueRowPoints();
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}};  // row, point
    for (const auto* r : {&first, &second}) {
        const nlohmann::json& standing = r->report["buildings"];
        ASSERT_EQ(standing.size(), expected.size()) << standing.dump();
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto [row, point] = expected[i];
            EXPECT_EQ(standing[i]["row"], row);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(standing[i]["position"][k].get<double>(),
                            points[size_t(row)][size_t(point)][k].get<double>(), 1e-3)
                    << "building " << i;
        }
    }
    EXPECT_EQ(saved(second, "build_price0"), third0);
    EXPECT_EQ(saved(second, "worldLevel"), 1);
}

TEST(IdleWindowsRun, SavedRewardsComeBackAsButtonsThatPayOut) {
    const std::string name = "idle-rewards";
    seedSave(name, 10.0, 2);
    // The loader restores the two rewards at its 40th frame; one is collected through its
    // button in the column, the other through the HUD's reward button, whose window collects
    // the newest pending reward. With none left that window offers no collect button (a press
    // on a hidden object would end the script).
    const std::string script =
        "[" + press(8.0, "HUD/RewardButtons/RewardButton") + "," +
        press(8.7, "HUD/RewardWindow/Collect") + "," + press(9.5, "HUD/RewardWindowButton") + "," +
        press(10.2, "HUD/RewardWindow/Collect") + "," + press(10.9, "HUD/RewardWindowButton") + "]";
    const gamerun::GameRun run = gamerun::run(name, "--seconds 12", script, false);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // Both saved rewards were on the HUD as buttons to press.
    EXPECT_EQ(run.log.find("no interface object"), std::string::npos) << run.log;
    const auto collected = run.events("reward_collected");
    ASSERT_EQ(collected.size(), 2u) << run.log;
    for (const auto& e : collected) EXPECT_EQ(e["amount"], 5000);
    EXPECT_EQ(run.report["rewards_pending"], 0);
    EXPECT_GT(run.report["money"].get<double>(), 10000.0);
    EXPECT_EQ(saved(run, "randomRewardCount"), 0);
}

TEST(IdleWindowsRun, ARewardEarnedOnTheTimerWaitsAsAButtonAfterARestart) {
    const std::string name = "idle-reward-timer";
    seedSave(name, 10.0, 0);
    // The reward timer (216 units of 0.01 every 1/60 s: six game minutes) fills once after the
    // loader's count of 40.
    const gamerun::GameRun first = gamerun::run(name, "--seconds 375", "", false);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(first.events("reward_added").size(), 1u);
    EXPECT_EQ(first.report["rewards_pending"], 1);
    EXPECT_EQ(saved(first, "randomRewardCount"), 1);

    const std::string script = "[" + press(8.0, "HUD/RewardButtons/RewardButton") + "," +
                               press(8.7, "HUD/RewardWindow/Collect") + "]";
    const gamerun::GameRun second = gamerun::run(name, "--seconds 10", script, false);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(second.log.find("no interface object"), std::string::npos) << second.log;
    ASSERT_EQ(second.events("reward_collected").size(), 1u);
    EXPECT_EQ(second.report["rewards_pending"], 0);
    EXPECT_EQ(saved(second, "randomRewardCount"), 0);
}

// The capacity toast lies over the build window's first row, over its buy button: a tap on the
// toast closes it and buys nothing; the same tap once it is gone buys the row.
TEST(IdleWindowsRun, ATapOnTheCapacityToastClosesItAndBuysNothingUnderIt) {
    const std::string name = "idle-toast";
    seedSave(name, 100000.0, 0);
    const auto tap = [](double t) { return nlohmann::json{{"t", t}, {"tap", {575, 400}}}.dump(); };
    const std::string script = "[" + press(8.0, "HUD/CapacityButton") + "," +
                               press(8.3, "HUD/BuildWindowButton") + "," + tap(8.9) + "," +
                               tap(10.0) + "]";
    const gamerun::GameRun run = gamerun::run(name, "--seconds 11", script, false);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.events("capacity").size(), 1u) << "the toast came up";
    const auto closed = run.events("popup_closed");
    ASSERT_EQ(closed.size(), 1u) << "the first tap closed the toast";
    EXPECT_NEAR(closed[0]["t"].get<double>(), 8.9, 0.05);
    const auto builds = run.events("build");
    ASSERT_EQ(builds.size(), 1u) << "only the tap after the toast bought the row";
    EXPECT_GT(builds[0]["t"].get<double>(), 9.9);
}

}  // namespace
