// Every save keeps the last good saves of earlier game minutes in backups/ beside it. A save
// that cannot be read at launch falls back to the newest backup that can, and says so; a kill
// between writing a backup and the save leaves the save as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;
using gamerun::GameRun;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the folder `from`'s save and backups in a new run folder `name`.
fs::path copyGame(const fs::path& from, const std::string& name) {
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(from / "save", dir / "save", fs::copy_options::recursive);
    return dir / "save";
}

class SaveBackups : public testing::Test {
  protected:
    // Three and a half game minutes of the demo player, saved every few seconds.
    static void SetUpTestSuite() {
        played_ = new GameRun(gamerun::run("backups-played", "--autoplay --seconds 210"));
    }
    static void TearDownTestSuite() {
        delete played_;
        played_ = nullptr;
    }
    static fs::path saveOf(const fs::path& saveDir) { return saveDir / "driftwood-save.json"; }
    static GameRun* played_;
};

GameRun* SaveBackups::played_ = nullptr;

TEST_F(SaveBackups, TheLastThreeGoodSavesOfEarlierMinutesAreKept) {
    ASSERT_EQ(played_->exitCode, 0) << played_->log;
    const fs::path save = saveOf(played_->dir / "save");
    const auto backups = engine::PreferenceStore::backupsOf(save);
    ASSERT_EQ(backups.size(), 3u);
    int64_t newer = played_->save.value("seq", int64_t(0));
    for (const fs::path& backup : backups) {
        SCOPED_TRACE(backup.string());
        engine::PreferenceStore store;
        store.open(backup);
        EXPECT_TRUE(store.repairs().empty());
        EXPECT_EQ(store.getInt("HasPlayed"), 1);
        // Newest first, each an earlier save than the one before it.
        EXPECT_LT(store.sequence(), newer);
        newer = store.sequence();
    }
}

TEST_F(SaveBackups, ADamagedSaveFallsBackToTheNewestBackupThatReads) {
    ASSERT_EQ(played_->exitCode, 0) << played_->log;
    const auto backups = engine::PreferenceStore::backupsOf(saveOf(played_->dir / "save"));
    ASSERT_GE(backups.size(), 2u);
    struct Case {
        const char* what;
        bool save, newest, all;
        int loads;  // the backup that loads (0: newest), -1: the save, -2: a new game
    };
    const Case cases[] = {
        {"the save", true, false, false, 0},
        {"the newest backup", false, true, false, -1},
        {"the save and the newest backup", true, true, false, 1},
        {"the save and every backup", true, true, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = copyGame(played_->dir, "backups-damaged");
        const fs::path save = saveOf(dir);
        const auto copies = engine::PreferenceStore::backupsOf(save);
        if (c.save)
            std::ofstream(save, std::ios::trunc) << "{\"format\": \"driftwood-prefs\", \"ver";
        for (size_t i = 0; i < copies.size(); ++i)
            if ((i == 0 && c.newest) || c.all) std::ofstream(copies[i], std::ios::trunc) << "[]";
        const GameRun run = gamerun::run("backups-damaged", "--seconds 12", "", false);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        const nlohmann::json& repair = run.report["save_repair"];
        if (c.loads >= 0) {
            EXPECT_EQ(repair.value("restored_from", ""),
                      copies[size_t(c.loads)].filename().string());
            EXPECT_EQ(repair.value("notice", ""), "存档已从备份恢复");
            EXPECT_NE(run.log.find("loaded the backup"), std::string::npos) << run.log;
            EXPECT_EQ(run.save["ints"].value("HasPlayed", 0), 1) << "the game goes on";
            EXPECT_GT(run.report.value("balance", 0.0), 0.0);
        } else {
            EXPECT_FALSE(repair.contains("restored_from"));
            EXPECT_EQ(repair.value("notice", "?"), "");
        }
        if (c.loads == -1) {
            EXPECT_GE(run.report.value("balance", 0.0), played_->report.value("balance", 0.0));
        }
        if (c.save) {
            EXPECT_TRUE(fs::exists(fs::path(save) += ".corrupt-1")) << "the bad file is kept";
        }
    }
}

TEST_F(SaveBackups, AKillBetweenTheBackupAndTheSaveLeavesTheSaveAsItWas) {
    ASSERT_EQ(played_->exitCode, 0) << played_->log;
    const fs::path dir = copyGame(played_->dir, "backups-killed");
    const fs::path save = saveOf(dir);
    const std::string before = fileText(save);
    {
        ::setenv("LD_PRELOAD", DRIFTWOOD_SAVE_FAULTS_SHIM, 1);
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string oldAsan = asan ? asan : "";
        ::setenv("ASAN_OPTIONS",
                 (oldAsan.empty() ? "" : oldAsan + ":").append("verify_asan_link_order=0").c_str(),
                 1);
        ::setenv("DRIFTWOOD_FAULT_DIR", dir.string().c_str(), 1);
        ::setenv("DRIFTWOOD_FAULT_STEP", "killbackup", 1);
        ::setenv("DRIFTWOOD_FAULT_LOG", (dir.parent_path() / "faults.txt").string().c_str(), 1);
        const GameRun killed = gamerun::run("backups-killed", "--seconds 30", "", false);
        for (const char* name :
             {"LD_PRELOAD", "DRIFTWOOD_FAULT_DIR", "DRIFTWOOD_FAULT_STEP", "DRIFTWOOD_FAULT_LOG"})
            ::unsetenv(name);
        if (asan)
            ::setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
        EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << killed.log;
    }
    ASSERT_NE(fileText(dir.parent_path() / "faults.txt").find("killbackup"), std::string::npos);
    // The save is as it was, and the newest backup is a copy of it.
    EXPECT_EQ(fileText(save), before);
    const auto backups = engine::PreferenceStore::backupsOf(save);
    ASSERT_EQ(backups.size(), 3u) << "still at most three";
    EXPECT_EQ(fileText(backups[0]), before);
    for (const auto& e : fs::directory_iterator(dir / "backups"))
        EXPECT_EQ(e.path().extension(), ".json") << "no temp file left: " << e.path();
    // The next launch plays on from the save.
    const GameRun next = gamerun::run("backups-killed", "--seconds 12", "", false);
    ASSERT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(next.report["save_repair"].value("notice", "?"), "");
    EXPECT_GE(next.report.value("balance", 0.0), played_->report.value("balance", 0.0));
}

}  // namespace
