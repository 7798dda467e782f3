// The whole game on saves with one damaged value: the game keeps everything else, repairs the
// value, says so once on screen ("存档已修复") and plays on; a value that could hang or end the
// game (a huge reward count, an endless boost, a sequence number at its top) is held to its
// range.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

#include "game_run.h"

namespace {

namespace fs = std::filesystem;
using gamerun::GameRun;
using nlohmann::json;

// A played game's save, made once: level, balance and the rest are in it.
const json& playedSave() {
    static const json save = [] {
        const GameRun first = gamerun::run("repair-first", "--autoplay --seconds 40");
        EXPECT_EQ(first.exitCode, 0) << first.log;
        return first.save;
    }();
    return save;
}

// Runs the game on `save` in a run folder of its own.
GameRun runOn(const std::string& name, const json& save, const std::string& args) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "driftwood-save.json") << save.dump(2);
    return gamerun::run(name, args, "", false);
}

TEST(SaveRepairRun, OneBadValueCostsOnlyThatValueAndTheNoticeSaysSo) {
    const json& good = playedSave();
    ASSERT_TRUE(good.contains("floats")) << good.dump();
    const double money = good["floats"].value("money", 0.0);
    ASSERT_GT(money, 0.0);
    json damaged = good;
    damaged["doubles"]["lastSeenUtc"] = "yesterday";
    damaged["ints"]["LevelNo"] = 2147483648LL;
    const GameRun run = runOn("repair-values", damaged, "--seconds 12");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("key \"lastSeenUtc\""), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("key \"LevelNo\""), std::string::npos) << run.log;
    EXPECT_EQ(run.report["save_repair"]["notice"], "存档已修复") << run.report.dump();
    EXPECT_EQ(run.events("save_notice").size(), 1u);
    // Not a new game: the balance came back (and grew), the level was held to its range.
    EXPECT_GE(run.report.value("balance", 0.0), money);
    EXPECT_EQ(run.save["ints"].value("HasPlayed", 0), 1);
    EXPECT_EQ(run.save["ints"].value("LevelNo", -1), 1000000);
    EXPECT_TRUE(fs::exists(run.dir / "save" / "driftwood-save.json.corrupt-1"));

    // The next launch reads a good save: no notice.
    const GameRun next = gamerun::run("repair-values", "--seconds 12", "", false);
    ASSERT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(next.report["save_repair"]["notice"], "");
    EXPECT_TRUE(next.events("save_notice").empty());
}

TEST(SaveRepairRun, ASequenceNumberAtItsTopStillLoadsAndSaves) {
    json save = playedSave();
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    save["seq"] = kTop;
    const GameRun run = runOn("repair-seq", save, "--seconds 12");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.save.value("seq", int64_t(0)), kTop);
    EXPECT_TRUE(run.report["save_repair"]["repaired"].empty());
    const GameRun next = gamerun::run("repair-seq", "--seconds 12", "", false);
    ASSERT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(next.save.value("seq", int64_t(0)), kTop);
    EXPECT_EQ(next.save["ints"].value("HasPlayed", 0), 1);
    EXPECT_GE(next.report.value("balance", 0.0), save["floats"].value("money", 0.0));
    EXPECT_FALSE(fs::exists(next.dir / "save" / "driftwood-save.json.corrupt-1"));
}

TEST(SaveRepairRun, AHugeRewardCountIsHeldToTheMostRewardButtons) {
    for (const int64_t count : {int64_t(1000000), int64_t(2147483647)}) {
        SCOPED_TRACE(count);
        json save = playedSave();
        save["ints"]["randomRewardCount"] = count;
        const GameRun run = runOn("repair-rewards", save, "--seconds 12");
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.save["ints"].value("randomRewardCount", -1), 3);
        EXPECT_NE(run.log.find("key \"randomRewardCount\""), std::string::npos) << run.log;
        EXPECT_EQ(run.report["save_repair"]["notice"], "存档已修复");
    }
}

TEST(SaveRepairRun, AHugeRewardCountInARecordingsStartSaveReplays) {
    json save = playedSave();
    save["ints"]["randomRewardCount"] = 2147483647;
    const fs::path recording = gamerun::runFolder("repair-record") / "start.rec.json";
    const GameRun recorded =
        runOn("repair-record", save, "--seconds 12 --record " + recording.string());
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    const GameRun replayed = gamerun::run("repair-replay", "--replay " + recording.string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
    EXPECT_EQ(replayed.save["ints"].value("randomRewardCount", -1), 3);
    EXPECT_EQ(replayed.trace, recorded.trace);
}

TEST(SaveRepairRun, TimesAreCheckedAsValues) {
    // No time at all, or one before 1970: nothing is offered, not the eight-hour cap.
    for (const double lastSeen : {0.0, -3600.0}) {
        SCOPED_TRACE(lastSeen);
        json save = playedSave();
        save["doubles"]["lastSeenUtc"] = lastSeen;
        const GameRun run = runOn("repair-time", save, "--seconds 12");
        ASSERT_EQ(run.exitCode, 0) << run.log;
        for (const json& offer : run.events("offline")) EXPECT_EQ(offer.value("amount", -1.0), 0.0);
        EXPECT_TRUE(run.events("offline_collected").empty());
        EXPECT_FALSE(run.report.contains("offline"));
    }
    // A boost longer than a boost (60 s authored) is cut to one, and ends.
    json save = playedSave();
    save["floats"]["boostTime"] = 3e38;
    save["floats"]["gameSpeed"] = 2;
    const GameRun boosted = runOn("repair-boost", save, "--seconds 12");
    ASSERT_EQ(boosted.exitCode, 0) << boosted.log;
    const double left = boosted.save["floats"].value("boostTime", -1.0);
    EXPECT_GT(left, 50.0);
    EXPECT_LE(left, 56.0);
    EXPECT_NE(boosted.log.find("key \"boostTime\""), std::string::npos) << boosted.log;
    const GameRun ends = gamerun::run("repair-boost", "--seconds 75", "", false);
    ASSERT_EQ(ends.exitCode, 0) << ends.log;
    EXPECT_EQ(ends.save["floats"].value("boostTime", -1.0), 0.0);
    EXPECT_LE(ends.save["floats"].value("gameSpeed", 9.0), 1.0);
}

}  // namespace
