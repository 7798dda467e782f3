// Whole-game runs of what is timed in game seconds: the demo player's wait at the win popup at
// any frame rate, the money and the rewards a game minute brings at 30, 60 and 120 frames a
// second, and a boost that runs across a quit and the next launches until its length is used
// up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

/// Runs with the headless clock at `fps` frames per game second (`fresh`: in an empty folder).
gamerun::GameRun runAt(int fps, const std::string& name, const std::string& args,
                       bool fresh = true) {
    ::setenv("DRIFTWOOD_HEADLESS_FPS", std::to_string(fps).c_str(), 1);
    gamerun::GameRun r = gamerun::run(name, args, "", fresh);
    ::unsetenv("DRIFTWOOD_HEADLESS_FPS");
    return r;
}

// The demo player enjoys the win for five game seconds, then presses the popup's button: the
// next level's scene loads five seconds after the win whether frames come 10 or 60 a second.
TEST(GameSecondsRun, TheDemoPlayerCelebratesFiveSecondsAtAnyFrameRate) {
    for (int fps : {10, 60}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        const auto run =
            runAt(fps, "celebrate-" + std::to_string(fps), "--autoplay --seconds 80 --seed 1");
        ASSERT_EQ(run.exitCode, 0) << run.log;
        const auto wins = run.events("level_won");
        ASSERT_FALSE(wins.empty()) << "the first level was not won within 80 s";
        const double won = wins[0]["t"];
        double next = -1;
        for (const auto& e : run.events("scene_load"))
            if (e["t"].get<double>() > won) {
                next = e["t"];
                break;
            }
        ASSERT_GE(next, 0.0) << "no next level after the win at " << won << " s";
        EXPECT_GE(next - won, 5.0);
        EXPECT_LE(next - won, 6.0);
    }
}

/// A returning player (no tutorial) with money, and an empty run folder around the save.
void seedSave(const std::string& name) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const nlohmann::json save = {{"format", "driftwood-prefs"},
                                 {"version", 1},
                                 {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}}},
                                 {"floats", {{"money", 100.0}, {"gameSpeed", 1.0}}}};
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
}

float savedFloat(const gamerun::GameRun& r, const char* key) {
    return r.save["floats"].value(key, -1.0f);
}

// The x3 boost (60 s) is started at about 8.6 s and the game quits at 20 s; the next launch
// resumes it with the time it had left, a third launch sees it end and the multiplier fall
// back to 1.
TEST(GameSecondsRun, ABoostRunningAtQuitResumesWithItsRemainingTime) {
    const std::string name = "boost-resume";
    seedSave(name);
    const std::string script =
        "[" + nlohmann::json{{"t", 8.0}, {"press", "HUD/BoostWindowButton"}}.dump() + "," +
        nlohmann::json{{"t", 8.6}, {"press", "HUD/BoostWindow/Use3"}}.dump() + "," +
        nlohmann::json{{"t", 9.2}, {"press", "HUD/BoostWindow/Panel/Close"}}.dump() + "]";
    const auto first = gamerun::run(name, "--seconds 20", script, false);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(first.events("boost").size(), 1u);
    const double started = first.events("boost")[0]["t"];
    const float leftAtFirstQuit = savedFloat(first, "boostTime");
    EXPECT_NEAR(leftAtFirstQuit, 60.0 - (20.0 - started), 0.1);
    EXPECT_EQ(savedFloat(first, "gameSpeed"), 3.0f);

    // The next launch: the countdown goes on once the loader has brought boosts up.
    const auto second = gamerun::run(name, "--seconds 20", "", false);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(second.report["boost"], 3.0);
    EXPECT_TRUE(second.events("boost_end").empty());
    const float leftAtSecondQuit = savedFloat(second, "boostTime");
    EXPECT_LT(leftAtSecondQuit, leftAtFirstQuit - 12.0f);
    EXPECT_GT(leftAtSecondQuit, leftAtFirstQuit - 16.0f);
    EXPECT_EQ(savedFloat(second, "gameSpeed"), 3.0f);

    // The third runs it out.
    const auto third = gamerun::run(name, "--seconds 50", "", false);
    ASSERT_EQ(third.exitCode, 0) << third.log;
    const auto ended = third.events("boost_end");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_LT(ended[0]["t"].get<double>(), leftAtSecondQuit + 8.0);
    EXPECT_GT(ended[0]["t"].get<double>(), leftAtSecondQuit + 4.0);
    EXPECT_EQ(third.report["boost"], 1.0);
    EXPECT_EQ(savedFloat(third, "gameSpeed"), 1.0f);
    EXPECT_EQ(savedFloat(third, "boostTime"), 0.0f);
}

// A returning player leaves the game running for 400 game seconds: the income, the reward the
// timer adds (six game minutes) and the loader's stages come at the same game time whether the
// frames come 30, 60 or 120 a second, and the welcome-back offer for an hour away pays the
// rate of play.
TEST(GameSecondsRun, AGameMinuteEarnsTheSameAt30_60And120FramesASecond) {
    struct Result {
        double income = 0, rate = 0, offered = 0, reward = -1;
    };
    std::vector<Result> results;
    constexpr double kNow = 2000000000.0;
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        const std::string name = "game-minute-" + std::to_string(fps);
        const fs::path dir = gamerun::runFolder(name);
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        const nlohmann::json save = {{"format", "driftwood-prefs"},
                                     {"version", 1},
                                     {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}}},
                                     {"floats", {{"money", 100.0}, {"gameSpeed", 1.0}}},
                                     {"doubles", {{"lastSeenUtc", kNow - 3600.0}}}};
        std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
        const auto run =
            runAt(fps, name, "--seconds 400 --now " + std::to_string(int64_t(kNow)), false);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        Result r;
        r.income = run.report["earned"]["income"];
        // The balance once a second from 60 s to 360 s: nothing but the income moves it.
        double at60 = -1, at360 = -1;
        for (const auto& e : run.events("income")) {
            const double t = e["t"];
            if (at60 < 0 && t >= 60.0) at60 = e["balance"];
            if (at360 < 0 && t >= 360.0) at360 = e["balance"];
        }
        ASSERT_GE(at60, 0.0);
        ASSERT_GE(at360, 0.0);
        r.rate = (at360 - at60) / 300.0;
        const auto offers = run.events("offline");
        ASSERT_EQ(offers.size(), 1u);
        r.offered = offers[0]["amount"].get<double>() / offers[0]["away"].get<double>();
        const auto rewards = run.events("reward_added");
        ASSERT_EQ(rewards.size(), 1u);
        r.reward = rewards[0]["t"];
        results.push_back(r);
    }
    ASSERT_EQ(results.size(), 3u);
    const Result& at60 = results[1];
    EXPECT_GT(at60.rate, 0.0);
    // The timer runs once the loader's count of 80 has loaded the game (6.4 s), and fills in
    // six game minutes.
    EXPECT_NEAR(at60.reward, 6.4 + 360.0, 0.5);
    for (const Result& r : results) {
        // Within one income step of a frame edge, and of when the start scene hands over.
        EXPECT_NEAR(r.income, at60.income, 2 * at60.rate / 6.0 + 1e-9);
        EXPECT_NEAR(r.rate, at60.rate, at60.rate / 300.0 + 1e-9);
        EXPECT_NEAR(r.offered, r.rate, r.rate * 1e-3) << "the welcome-back offer pays play's rate";
        EXPECT_NEAR(r.reward, at60.reward, 0.05);
    }
}

}  // namespace
