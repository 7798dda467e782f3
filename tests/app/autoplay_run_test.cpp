// The demo player plays through the input layer only, so its runs are whole-game checks: it
// must win the levels, play the idle layer, and two runs with the same seed must match exactly.
#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace {

std::string fileText(const gamerun::fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The report without the figures of the machine (times, memory), which differ between runs.
nlohmann::json gameReport(const gamerun::GameRun& run) {
    nlohmann::json r = run.report;
    for (const char* key : {"first_frame_ms", "startup_ms", "peak_rss_kb", "frame_ms"})
        r.erase(key);
    return r;
}

/// The demo player goes where the guide line points: each walk it starts (`autoplay`) is to the
/// line's target of that moment. With `everyTarget`, each target the line holds for a second or
/// more outside a level's celebration is walked to as well.
void expectFollowsTheLine(const gamerun::GameRun& run, bool everyTarget) {
    nlohmann::json current;
    int64_t since = 0;
    // The win popup holds the demo player; a target set or held while it shows is excused.
    bool followed = true, celebrating = false, excused = false;
    int walks = 0;
    for (const auto& e : run.trace) {
        const std::string ev = e.value("ev", "");
        const int64_t frame = e.value("frame", int64_t(0));
        if (ev == "guide") {
            if (everyTarget && !followed && !excused && frame - since >= 60)
                ADD_FAILURE() << "frame " << since << ": the line's target " << current
                              << " was never walked to";
            current = e["target"];
            since = frame;
            followed = false;
            excused = celebrating;
        } else if (ev == "autoplay") {
            EXPECT_EQ(e["target"], current) << "frame " << frame;
            followed = true;
            ++walks;
        } else if (ev == "level_won") {
            celebrating = excused = true;
        } else if (ev == "level_start") {
            celebrating = false;
        }
    }
    EXPECT_GT(walks, 0);
}

TEST(AutoplayRun, SameSeedSameReportAndTraceToTheByte) {
    const auto first = gamerun::run("autoplay-a", "--autoplay --seconds 100 --seed 3");
    const auto second = gamerun::run("autoplay-b", "--autoplay --seconds 100 --seed 3");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(second.exitCode, 0) << second.log;
    ASSERT_FALSE(first.trace.empty());
    ASSERT_TRUE(first.report.is_object());
    EXPECT_EQ(gameReport(first).dump(2), gameReport(second).dump(2));
    EXPECT_EQ(fileText(first.dir / "trace.jsonl"), fileText(second.dir / "trace.jsonl"));
    // The bot did play: it gathered, paid and handed goods over.
    EXPECT_FALSE(first.events("collect").empty());
    EXPECT_FALSE(first.events("pay").empty());
    EXPECT_FALSE(first.events("give").empty());
    EXPECT_TRUE(first.report.contains("autoplay"));
    expectFollowsTheLine(first, false);
}

// The report's ledger, from a fresh save: what was earned by source adds up to the total earned,
// the balance is what was earned less what was spent, and a second launch over the save goes
// on counting from there. The `economy` events carry the same figures and the cheapest useful
// purchase, and each level start names its stores.
TEST(EconomyRun, TheLedgerAddsUpAndOutlivesARestart) {
    const auto first = gamerun::run("economy", "--autoplay --seconds 150 --seed 3");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    auto sum = [](const nlohmann::json& o) {
        double total = 0;
        for (const auto& [name, v] : o.items()) total += v.get<double>();
        return total;
    };
    const nlohmann::json& r = first.report;
    ASSERT_TRUE(r.contains("earned") && r.contains("spent")) << r.dump();
    for (const char* source : {"income", "taps", "rewards", "offline", "goals"})
        EXPECT_TRUE(r["earned"].contains(source)) << source;
    EXPECT_GT(r["earned"]["income"].get<double>(), 0.0);
    EXPECT_GT(r["earned"]["taps"].get<double>(), 0.0);
    EXPECT_GT(r["spent"]["build"].get<double>() + r["spent"]["research"].get<double>(), 0.0);
    EXPECT_NEAR(sum(r["earned"]), r["farm_worth"].get<double>(), 1e-6);
    EXPECT_NEAR(sum(r["earned"]) - sum(r["spent"]), r["money"].get<double>(), 1e-6);
    const auto samples = first.events("economy");
    ASSERT_GE(samples.size(), 10u);
    EXPECT_TRUE(samples.back()["cheapest"].contains("price"));
    EXPECT_LE(samples.back()["earned"]["income"].get<double>(),
              r["earned"]["income"].get<double>());
    // The income's rate with every effect: at least the base (9 a second) once research or a
    // building was bought, and the income the ledger shows between two samples is that rate.
    ASSERT_TRUE(r.contains("income_per_second")) << r.dump();
    EXPECT_GE(r["income_per_second"].get<double>(), 9.0);
    for (const auto& e : samples) EXPECT_TRUE(e.contains("income_per_second")) << e.dump();
    std::vector<double> boostChanges;
    for (const char* ev : {"boost", "boost_end", "scene_load"})
        for (const auto& e : first.events(ev)) boostChanges.push_back(e["t"].get<double>());
    size_t compared = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        const auto& a = samples[i - 1];
        const auto& b = samples[i];
        const double from = a["t"].get<double>(), to = b["t"].get<double>();
        const bool changed = std::any_of(boostChanges.begin(), boostChanges.end(),
                                         [&](double t) { return t >= from - 1 && t <= to + 1; });
        if (changed || a["income_per_second"] != b["income_per_second"] || a["spent"] != b["spent"])
            continue;  // the rate changed in between
        ++compared;
        const double seconds = b["t"].get<double>() - a["t"].get<double>();
        const double earned =
            b["earned"]["income"].get<double>() - a["earned"]["income"].get<double>();
        EXPECT_NEAR(earned, seconds * a["income_per_second"].get<double>(),
                    a["income_per_second"].get<double>() * 0.5)
            << a.dump() << "\n"
            << b.dump();
    }
    EXPECT_GT(compared, 0u);
    for (const auto& start : first.events("level_start"))
        EXPECT_EQ(start["stores"].size(), start["slots"].get<size_t>()) << start.dump();

    const auto second = gamerun::run("economy", "--seconds 20", "", false);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_GT(second.report["earned"]["income"].get<double>(), r["earned"]["income"].get<double>());
    EXPECT_EQ(second.report["earned"]["rewards"], r["earned"]["rewards"]);
    EXPECT_EQ(second.report["spent"], r["spent"]);
}

// The economy tool plays the demo player and prints its table per period, then the figures the
// economy is tuned for; without matplotlib it still prints them.
TEST(EconomyRun, TheToolPrintsTheTableAndTheTargets) {
    const auto dir = gamerun::runFolder("economy-tool");
    gamerun::fs::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    const std::string cmd = "python3 " + std::string(DRIFTWOOD_SOURCE_DIR) +
                            "/tools/economy.py --seconds 600 --seed 3 --every 300 --binary " +
                            std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood > " + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << fileText(out);
    const std::string text = fileText(out);
    std::istringstream lines(text);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 4u) << text;
    EXPECT_NE(rows[0].find("balance"), std::string::npos) << text;
    EXPECT_NE(rows[0].find("cheapest useful"), std::string::npos) << text;
    auto minute = [](const std::string& row) {
        int m = -1;
        std::istringstream(row) >> m;
        return m;
    };
    EXPECT_EQ(minute(rows[1]), 5) << text;
    EXPECT_EQ(minute(rows[2]), 10) << text;
    for (const char* figure : {"rewards in the first hour:", "largest source in the first hour:",
                               "longest balance above 10x",
                               "idle purchases per hour:", "levels won:", "store configurations"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure << "\n" << text;
    gamerun::fs::remove_all(dir);
}

// The demo player hires helpers; each level starts with none: a helper works only after its
// hire in the same scene, and is hired at most once a scene.
void expectHelpersBelongToTheirLevel(const gamerun::GameRun& run) {
    int hires = 0;
    std::set<std::string> hired;
    for (const auto& e : run.trace) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene_load") hired.clear();
        if (ev == "hired") {
            ++hires;
            EXPECT_TRUE(hired.insert(e["helper"].get<std::string>()).second) << e.dump();
        }
        if (ev == "helper_take" || ev == "helper_give" || ev == "helper_step") {
            EXPECT_TRUE(hired.count(e["helper"].get<std::string>())) << e.dump();
        }
    }
    EXPECT_GE(hires, 1);
    EXPECT_FALSE(run.events("helper_give").empty());
}

// The long run: all five levels from a fresh save within an hour of game time, at least three
// of them within the first half hour, with the idle layer played along the way.
TEST(LongRun, TheDemoPlayerWinsEveryLevelAndPlaysTheIdleLayer) {
    // Recorded as well: the hour's recording stays well under 2 MB and replays to the byte.
    const gamerun::fs::path recording =
        gamerun::fs::temp_directory_path() /
        ("driftwood-autoplay-long-" + std::to_string(::getpid()) + ".rec.json");
    const auto run = gamerun::run(
        "autoplay-long", "--autoplay --seconds 3600 --seed 1 --record " + recording.string());
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_LT(gamerun::fs::file_size(recording), 1536u * 1024u);
    const auto replay = gamerun::run("autoplay-long-replay", "--replay " + recording.string());
    ASSERT_EQ(replay.exitCode, 0) << replay.log;
    EXPECT_TRUE(fileText(run.dir / "trace.jsonl") == fileText(replay.dir / "trace.jsonl"));
    EXPECT_EQ(fileText(run.dir / "save" / "driftwood-save.json"),
              fileText(replay.dir / "save" / "driftwood-save.json"));
    gamerun::fs::remove(recording);
    const auto wins = run.events("level_won");
    int early = 0;
    for (const auto& w : wins)
        if (w["t"].get<double>() <= 1800.0) ++early;
    EXPECT_GE(early, 3) << "levels won in the first 1800 s";
    ASSERT_GE(wins.size(), 5u);
    for (int level = 0; level < 5; ++level) EXPECT_EQ(wins[size_t(level)]["level"], level);
    EXPECT_GE(run.report["levels_won"].get<int>(), 5);
    EXPECT_GE(run.report["level"].get<int>(), 5);
    EXPECT_EQ(run.save["ints"]["LevelNo"], run.report["level"]);
    // Each win reloads the game scene and sets up the next level.
    EXPECT_GE(run.events("scene_load").size(), wins.size() + 1);
    EXPECT_GE(run.events("level_start").size(), wins.size());
    // The idle layer: taps, buildings, research, boosts and rewards.
    EXPECT_FALSE(run.events("build").empty());
    EXPECT_FALSE(run.events("research").empty());
    EXPECT_FALSE(run.events("boost").empty());
    EXPECT_FALSE(run.events("reward_collected").empty());
    // The goal chain keeps something to reach: at least one goal completed in each ten minutes
    // of play, as the chain is paced for, and each one claimed.
    const auto goals = run.events("goal_done");
    std::array<int, 6> goalsIn{};
    for (const auto& g : goals)
        if (const double t = g["t"].get<double>(); t < 3600.0) ++goalsIn[size_t(t / 600.0)];
    for (size_t slot = 0; slot < goalsIn.size(); ++slot)
        EXPECT_GE(goalsIn[slot], 1)
            << "no goal completed in minutes " << slot * 10 << " to " << slot * 10 + 10;
    EXPECT_GE(run.events("goal_claimed").size() + 1, goals.size());
    // Every locked area of a level won was opened before its win.
    std::vector<std::string> due, opened;
    for (const auto& e : run.trace) {
        if (e["ev"] == "level_start") {
            due.clear();
            opened.clear();
            for (const auto& a : e.value("areas", nlohmann::json::array())) due.push_back(a);
        } else if (e["ev"] == "area_opened") {
            opened.push_back(e["area"]);
        } else if (e["ev"] == "level_won") {
            std::sort(due.begin(), due.end());
            std::sort(opened.begin(), opened.end());
            EXPECT_EQ(opened, due) << "level " << e["level"];
        }
    }
    EXPECT_GE(run.report["areas_opened"].get<int>(), 3);
    expectFollowsTheLine(run, false);
    expectHelpersBelongToTheirLevel(run);
}

// A new player who only follows the line: the guide takes it from the log pile to the ship, the
// hint line from there on, and it wins the first level within six game minutes and all five
// within the hour, pressing nothing but the tutorial's tips, the market's sell button and the
// win popup's next button.
TEST(LongRun, ANewPlayerWhoFollowsTheLineWinsEveryLevel) {
    const auto run = gamerun::run("autoplay-line", "--autoplay line --seconds 3600 --seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const auto wins = run.events("level_won");
    ASSERT_GE(wins.size(), 5u);
    EXPECT_LE(wins[0]["t"].get<double>(), 360.0);
    EXPECT_EQ(run.save["ints"]["Tutorial"], 1);
    const auto done = run.events("tutorial_done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_LT(done[0]["t"].get<double>(), wins[0]["t"].get<double>());
    // The authored guide, in order, up to its end; the hint line after it.
    std::vector<std::string> tutorial;
    for (const auto& g : run.events("guide")) {
        if (g["source"] == "tutorial") {
            EXPECT_LE(g["t"].get<double>(), done[0]["t"].get<double>());
            tutorial.push_back(g["target"].get<std::string>());
        } else {
            EXPECT_GE(g["t"].get<double>(), done[0]["t"].get<double>());
        }
    }
    EXPECT_EQ(tutorial, (std::vector<std::string>{"Stations/LogPile", "Stations/Debarker A Point",
                                                  "Stations/Debarker A Point/Debarker A",
                                                  "Stations/Debarker A Point/Debarker A/Output",
                                                  "Shore/Ship Store 1"}));
    // No idle chores and no capacity video: nothing bought, researched, boosted or collected.
    for (const char* ev :
         {"build", "research", "boost", "reward_collected", "world_bought", "host"})
        EXPECT_TRUE(run.events(ev).empty()) << ev;
    expectFollowsTheLine(run, true);
}

// Half an hour of the demo player (chopping, selling, handing over, paying, level wins that
// reload the scene, hired helpers feeding the same takers as the player): at quit the items on
// the back are exactly what the counters say, and no taker ever held more than its slots.
TEST(LongRun, HalfAnHourKeepsTheStackToItsCountersAndEveryTakerToItsSlots) {
    const auto run = gamerun::run("autoplay-stack", "--autoplay --seconds 1800 --seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.contains("stack")) << run.report.dump();
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(run.report["stack"][size_t(k)], run.report["counters"][size_t(k)])
            << "kind " << k;
    EXPECT_FALSE(run.events("sale").empty()) << "the demo player sold logs";
    EXPECT_FALSE(run.events("level_won").empty()) << "and changed level at least once";

    // The player's hand-overs and the helpers' meet at the same takers.
    ASSERT_FALSE(run.events("helper_give").empty()) << "no helper delivered anything";
    std::set<std::string> fedByBoth, fedByPlayer;
    for (const auto& e : run.events("give")) fedByPlayer.insert(e["taker"].get<std::string>());
    for (const auto& e : run.events("helper_give"))
        if (fedByPlayer.count(e["taker"].get<std::string>())) fedByBoth.insert(e["taker"]);
    EXPECT_FALSE(fedByBoth.empty()) << "no taker was fed by the player and a helper";
    const auto taken = run.events("taken");
    ASSERT_FALSE(taken.empty());
    for (const auto& e : taken) EXPECT_LE(e["count"].get<int>(), e["max"].get<int>()) << e.dump();
}

}  // namespace
