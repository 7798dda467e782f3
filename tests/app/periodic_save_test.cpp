// Periodic saves: the game writes its save when the state changed and at least ten game
// seconds have passed since the last save, on every front end; an unchanged state writes
// nothing. The schedule on a clock of its own, then the whole game headless.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/save_schedule.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;
using app::SaveSchedule;

struct Store {
    fs::path dir = gamerun::runFolder("save-schedule");
    engine::PreferenceStore prefs;
    Store() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs.open(dir / "driftwood-save.json");
    }
    ~Store() { fs::remove_all(dir); }
};

// The schedule at 60 frames per second from 0 to `until`, with `change(t)` run before each
// frame; returns the game times at which it saved.
template <class Change>
std::vector<double> play(Store& s, SaveSchedule& schedule, double until, Change change) {
    std::vector<double> saved;
    for (int frame = 1; frame / 60.0 <= until + 1e-9; ++frame) {
        const double t = frame / 60.0;
        change(t);
        if (schedule.afterFrame(t, s.prefs, nullptr)) saved.push_back(t);
    }
    return saved;
}

TEST(SaveSchedule, SavesAChangingStateEveryTenSecondsAndAnUnchangedOneNever) {
    {
        Store s;
        SaveSchedule schedule;
        int money = 0;
        const auto saved = play(s, schedule, 35, [&](double) { s.prefs.setInt("money", ++money); });
        ASSERT_EQ(saved.size(), 3u);
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_NEAR(saved[i], 10.0 * double(i + 1), 1.0 / 60) << "save " << i;
        EXPECT_EQ(s.prefs.sequence(), 3);
    }
    {
        Store s;
        s.prefs.setInt("HasPlayed", 1);
        ASSERT_TRUE(s.prefs.save());
        SaveSchedule schedule;
        const auto saved = play(s, schedule, 60, [](double) {});
        EXPECT_TRUE(saved.empty());
        EXPECT_EQ(s.prefs.savesCompleted(), 1) << "an unchanged state wrote the file again";
    }
}

TEST(SaveSchedule, CountsFromTheLastSaveWhoeverMadeItAndCatchesALateChangeWithinASecond) {
    Store s;
    SaveSchedule schedule;
    // A save of the game's own (a level win) at 7 s: the next periodic one is due at 17 s, and
    // a change that comes after the unchanged look at 27 s (at 31.5 s) is saved within a
    // second.
    const auto saved = play(s, schedule, 40, [&](double t) {
        if (std::abs(t - 5.0) < 1e-6) s.prefs.setInt("a", 1);
        if (std::abs(t - 7.0) < 1e-6) s.prefs.save();
        if (std::abs(t - 12.0) < 1e-6) s.prefs.setInt("b", 1);
        if (std::abs(t - 31.5) < 1e-6) s.prefs.setInt("c", 1);
    });
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NEAR(saved[0], 17.0, 1.0 / 60);
    EXPECT_GE(saved[1], 31.5);
    EXPECT_LE(saved[1], 31.5 + SaveSchedule::kRecheck + 1.0 / 60);
}

TEST(SaveSchedule, AFailedWriteIsTriedAgainOnlyAfterAWholeInterval) {
    Store s;
    // The save's folder is a file: every write fails.
    engine::PreferenceStore blocked;
    std::ofstream(s.dir / "not-a-folder") << "x";
    blocked.open(s.dir / "not-a-folder" / "driftwood-save.json");
    blocked.setInt("money", 1);
    SaveSchedule schedule;
    engine::LogCapture log;
    for (int frame = 1; frame <= 60 * 35; ++frame)
        EXPECT_FALSE(schedule.afterFrame(frame / 60.0, blocked, nullptr));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 3) << "one error line per try, at 10, 20, 30 s";
    EXPECT_TRUE(blocked.dirty());
}

// The whole game, killed with no chance to save at quit: what it had earned up to its last
// periodic save is on disk, and the next launch counts its saves on from there.
TEST(PeriodicSaveRun, AKilledGameKeepsItsLastPeriodicSave) {
    const fs::path dir = gamerun::runFolder("periodic-kill");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl", save = dir / "save" / "driftwood-save.json";
    const std::string bin = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string saveDir = (dir / "save").string(), traceFile = trace.string(),
                          log = (dir / "log.txt").string();
        std::freopen(log.c_str(), "w", stdout);
        std::freopen(log.c_str(), "a", stderr);
        ::execl(bin.c_str(), bin.c_str(), "--headless", "--seconds", "100000", "--save-dir",
                saveDir.c_str(), "--trace", traceFile.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the trace shows the third save (30 game seconds in), then no quit.
    auto saves = [&] {
        std::vector<nlohmann::json> out;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e.value("ev", "") == "save") out.push_back(e);
        }
        return out;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (saves().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself";
    const auto traced = saves();
    ASSERT_GE(traced.size(), 3u) << "fewer than three saves in two minutes";
    for (size_t i = 1; i < traced.size(); ++i)
        EXPECT_GE(traced[i]["t"].get<double>() - traced[i - 1]["t"].get<double>(), 10.0 - 1e-6);

    engine::PreferenceStore kept;
    kept.open(save);
    EXPECT_GT(kept.getFloat("money"), 0.0f) << "the idle income of the run is not in the save";
    EXPECT_GE(kept.sequence(), int64_t(traced.size()));

    const auto again = gamerun::run("periodic-kill", "--seconds 11", "", /*fresh=*/false);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    engine::PreferenceStore next;
    next.open(save);
    EXPECT_GT(next.sequence(), kept.sequence()) << "the next launch numbered its saves anew";
    fs::remove_all(dir);
}

}  // namespace
