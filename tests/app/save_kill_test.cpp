// The game is killed (SIGKILL, no chance to clean up) at random moments while it saves, and
// launched again over the same save each time: after every kill the save on disk must parse and
// hold no older values than the last save the game had completed. The game traces each
// completed save ("save", with the digest of the bytes it wrote) and flushes the trace there,
// so the trace of a killed run says which save was the last one done.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/app/game_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 3.0;  // the game runs this much slower in a sanitizer build
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowdown = 3.0;
#else
constexpr double kSlowdown = 1.0;
#endif
#else
constexpr double kSlowdown = 1.0;
#endif

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Digests of the saves a (possibly killed) run traced, in order. A line cut by the kill is
// skipped.
std::vector<std::string> tracedSaves(const fs::path& trace) {
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const json e = json::parse(line, nullptr, false);
        if (e.is_object() && e.value("ev", "") == "save") out.push_back(e.value("digest", ""));
    }
    return out;
}

// The save's format, checked by hand and by the game's own reader (which would move a bad file
// aside with a warning).
void expectWellFormed(const fs::path& file, const std::string& bytes, const std::string& when) {
    const json doc = json::parse(bytes, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << when << ": not JSON:\n" << bytes;
    EXPECT_EQ(doc.value("format", ""), "driftwood-prefs") << when;
    EXPECT_EQ(doc.value("version", 0), 1) << when;
    ASSERT_TRUE(doc.contains("ints") && doc["ints"].is_object()) << when;
    ASSERT_TRUE(doc.contains("floats") && doc["floats"].is_object()) << when;
    for (const auto& [key, v] : doc["ints"].items()) EXPECT_TRUE(v.is_number_integer()) << key;
    engine::LogCapture log;
    engine::PreferenceStore store;
    store.open(file);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0) << when << ": the game's reader refused it";
    const size_t doubles = doc.contains("doubles") ? doc["doubles"].size() : 0;
    EXPECT_EQ(store.entries().size(), doc["ints"].size() + doc["floats"].size() + doubles) << when;
}

int intKey(const std::string& bytes, const char* key) {
    const json doc = json::parse(bytes, nullptr, false);
    if (!doc.is_object() || !doc.contains("ints") || !doc["ints"].is_object()) return 0;
    return doc["ints"].value(key, 0);
}

struct Launch {
    pid_t pid = -1;
    fs::path trace;
};

Launch spawnGame(const fs::path& dir, int n, const std::vector<std::string>& extra) {
    Launch l;
    l.trace = dir / ("trace-" + std::to_string(n) + ".jsonl");
    const std::string bin = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood";
    std::vector<std::string> args = {
        bin, "--headless", "--save-dir", (dir / "save").string(), "--trace", l.trace.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir / ("log-" + std::to_string(n) + ".txt")).string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&l.pid, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) l.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return l;
}

struct Kind {
    const char* name;
    std::vector<std::string> args;
    bool waitForFirstSave;  // kill only once this launch has saved at least once
    double minMs, maxMs;    // the random moment: after launch, or after the first save
};

// The demo player saves at each level win and when the level scene reloads after it; the
// capacity button saves at each press, ten times a game second here, so kills land in the
// middle of saves.
std::vector<Kind> kinds(const fs::path& dir) {
    json presses = json::array({{{"t", 0}, {"pointer", false}}});
    for (int k = 0; k < 3000; ++k)
        presses.push_back({{"t", 5.6 + 0.1 * k}, {"press", "HUD/CapacityButton"}});
    std::ofstream(dir / "presses.json") << presses.dump();
    return {
        {"autoplay", {"--autoplay", "--seed", "2", "--seconds", "100000"}, false, 500, 2000},
        {"capacity",
         {"--seconds", "300", "--input", (dir / "presses.json").string()},
         true,
         0,
         600},
    };
}

TEST(SaveKill, EveryKillLeavesAWholeSaveNoOlderThanTheLastCompletedOne) {
    const fs::path dir = gamerun::runFolder("save-kill");
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const fs::path saveFile = dir / "save" / "driftwood-save.json";
    std::mt19937 random(20240611);

    bool known = false;  // the save as it was when the launch began
    std::string knownBytes;
    int launches = 0, killsWithSaves = 0, killsMidSave = 0;
    for (const Kind& kind : kinds(dir)) {
        for (int k = 0; k < 4; ++k) {
            const int n = launches++;
            const std::string when = std::string(kind.name) + " launch " + std::to_string(n);
            Launch l = spawnGame(dir, n, kind.args);
            ASSERT_GT(l.pid, 0) << when;
            if (kind.waitForFirstSave) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (tracedSaves(l.trace).empty() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::uniform_real_distribution<double> ms(kind.minMs, kind.maxMs);
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(ms(random) * kSlowdown));
            ASSERT_EQ(::kill(l.pid, SIGKILL), 0) << when;
            int status = 0;
            ::waitpid(l.pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << when << " ended before the kill:\n"
                << fileText(dir / ("log-" + std::to_string(n) + ".txt"));

            const std::vector<std::string> saves = tracedSaves(l.trace);
            if (kind.waitForFirstSave) {
                EXPECT_FALSE(saves.empty()) << when << " never saved";
            }
            if (!saves.empty()) ++killsWithSaves;
            if (fs::exists(fs::path(saveFile) += ".tmp")) ++killsMidSave;

            if (!fs::exists(saveFile)) {
                EXPECT_FALSE(known) << when << ": the save is gone";
                EXPECT_TRUE(saves.empty()) << when << ": a completed save is not on disk";
                continue;
            }
            const std::string bytes = fileText(saveFile);
            expectWellFormed(saveFile, bytes, when);
            const std::string onDisk = engine::saveDigest(bytes);
            const std::string last =
                saves.empty() ? (known ? engine::saveDigest(knownBytes) : "") : saves.back();
            if (onDisk != last) {
                // Only a save newer than the last traced one may be there: one that was renamed
                // into place when the kill came, before its trace line.
                const std::set<std::string> older(saves.begin(), saves.end());
                EXPECT_FALSE(older.count(onDisk)) << when << ": an older save is on disk";
                EXPECT_FALSE(known && bytes == knownBytes && !saves.empty())
                    << when << ": the save the launch began with is on disk";
            }
            // Progress never goes back.
            if (known) {
                for (const char* key : {"LevelNo", "PlayerMaxCapacity", "HasPlayed"})
                    EXPECT_GE(intKey(bytes, key), intKey(knownBytes, key)) << when << ": " << key;
            }
            known = true;
            knownBytes = bytes;
        }
    }
    std::cout << "[          ] " << launches << " kills, " << killsWithSaves
              << " after a completed save, " << killsMidSave << " in the middle of a save\n";

    // A clean launch afterwards starts from the save, with no complaint about it.
    const gamerun::GameRun after = gamerun::run("save-kill", "--frames 60", "", /*fresh=*/false);
    EXPECT_EQ(after.exitCode, 0) << after.log;
    EXPECT_EQ(after.log.find("corrupt"), std::string::npos) << after.log;
    EXPECT_GE(after.save["ints"].value("PlayerMaxCapacity", 0),
              intKey(knownBytes, "PlayerMaxCapacity"));
    fs::remove_all(dir);
}

}  // namespace
