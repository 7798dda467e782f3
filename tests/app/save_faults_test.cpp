// The real game saves while a shim in front of the file system (save_faults_shim.c, loaded with
// LD_PRELOAD) makes each step of the save fail in turn: the previous save must stay as it was,
// each failed attempt must say so in one line, no temp file may stay behind, and the first save
// that goes through must write everything the failed ones did not.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/prefs.h"
#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

struct Fault {
    const char* step;     // the shim's name for it
    const char* logStep;  // the step the game's error line names
    const char* reason;   // the system's message in that line
    bool failsSave;
};

void PrintTo(const Fault& fault, std::ostream* os) {
    *os << fault.step;
}

const Fault kFaults[] = {
    {"create", "create", "Permission denied", true},
    {"short", "write", "Input/output error", true},
    {"enospc", "write", "No space left on device", true},
    {"fsync", "sync", "Input/output error", true},
    {"rename", "rename", "Input/output error", true},
    // Writes that take only part of their bytes are not errors: the save must still be whole.
    {"partial", "", "", false},
};

// Two capacity upgrades save at once (t = 8 and 9, once the main scene's loader is over), and
// the quit saves again.
const char* const kScript = R"([{"t": 0, "pointer": false},
                               {"t": 8, "press": "HUD/CapacityButton"},
                               {"t": 9, "press": "HUD/CapacityButton"}])";
const char* const kArgs = "--seconds 10";

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The save without its sequence number, which counts the saves that went through: a run whose
// saves failed numbers its last one lower and still has written everything.
std::string withoutSeq(const std::string& text) {
    return std::regex_replace(text, std::regex("\n  \"seq\": [0-9]+,"), "");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Sets environment variables for the runs of one test and restores them after.
class EnvGuard {
  public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SaveFaults : public testing::TestWithParam<Fault> {
  protected:
    /// A save from an earlier launch, as the game wrote it.
    static std::string earlierSave(const fs::path& file) {
        engine::PreferenceStore earlier;
        earlier.open(file);
        earlier.setInt("HasPlayed", 1);
        earlier.setInt("LevelNo", 0);
        earlier.setInt("PlayerMaxCapacity", 20);
        earlier.setInt("worldLevel", 0);
        earlier.setInt("randomRewardCount", 0);
        earlier.setFloat("money", 500.0f);
        earlier.setFloat("farmValue", 500.0f);
        earlier.setFloat("gameSpeed", 1.0f);
        EXPECT_TRUE(earlier.save());
        return fileText(file);
    }

    struct Result {
        gamerun::GameRun run;
        fs::path saveFile;
        std::string before;                 // the save at launch
        std::vector<std::string> injected;  // the shim's notes
        std::vector<std::string> errors;    // the game's lines about failed saves
    };

    /// Runs the script over the earlier save; `step` empty runs without the shim. `attempts`
    /// < 0 faults every attempt.
    Result launch(const std::string& tag, const std::string& step, int attempts) {
        Result r;
        const std::string name = std::string("save-faults-") + GetParam().step + "-" + tag;
        const fs::path dir = gamerun::runFolder(name);
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        r.saveFile = dir / "save" / "driftwood-save.json";
        r.before = earlierSave(r.saveFile);
        {
            EnvGuard env;
            if (!step.empty()) {
                env.set("LD_PRELOAD", DRIFTWOOD_SAVE_FAULTS_SHIM);
                // GCC's ASan wants its runtime first among the preloaded libraries.
                const char* asan = std::getenv("ASAN_OPTIONS");
                env.set("ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") +
                                            "verify_asan_link_order=0");
                env.set("DRIFTWOOD_FAULT_DIR", (dir / "save").string());
                env.set("DRIFTWOOD_FAULT_STEP", step);
                env.set("DRIFTWOOD_FAULT_ATTEMPTS", std::to_string(attempts));
                env.set("DRIFTWOOD_FAULT_LOG", (dir / "faults.txt").string());
            }
            r.run = gamerun::run(name, kArgs, kScript, /*fresh=*/false);
        }
        r.injected = lines(fileText(dir / "faults.txt"));
        for (const std::string& line : lines(r.run.log))
            if (line.find("prefs:") != std::string::npos && line.find("fail") != std::string::npos)
                r.errors.push_back(line);
        return r;
    }

    static std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        // The cache folder holds the navigation mesh, and backups/ earlier saves: the save is
        // the one file beside them.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "cache" && e.path().filename() != "backups")
                names.push_back(e.path().filename());
        return names;
    }
};

TEST_P(SaveFaults, ThePreviousSaveStaysAndTheNextSaveWritesEverything) {
    const Fault& fault = GetParam();
    const Result reference = launch("reference", "", 0);
    ASSERT_EQ(reference.run.exitCode, 0) << reference.run.log;
    const std::string expected = withoutSeq(fileText(reference.saveFile));
    ASSERT_NE(expected, reference.before) << "the run saves nothing new";
    ASSERT_NE(expected.find("\"PlayerMaxCapacity\": 22"), std::string::npos) << expected;

    // Every attempt fails (or, for partial writes, goes through in pieces).
    const Result all = launch("all", fault.step, -1);
    ASSERT_EQ(all.run.exitCode, 0) << all.run.log;
    ASSERT_FALSE(all.injected.empty()) << "the shim was not in the game";
    EXPECT_EQ(all.run.events("capacity").size(), 2u) << "the game went on playing";
    EXPECT_EQ(filesIn(all.saveFile.parent_path()), std::vector<std::string>{"driftwood-save.json"})
        << "a temp file was left behind";
    if (!fault.failsSave) {
        EXPECT_TRUE(all.errors.empty()) << all.run.log;
        EXPECT_EQ(withoutSeq(fileText(all.saveFile)), expected);
        return;
    }
    EXPECT_EQ(fileText(all.saveFile), all.before) << "the previous save was touched";
    // Two upgrades and the quit: at least three attempts, each one line, nothing more.
    EXPECT_GE(all.injected.size(), 3u);
    EXPECT_EQ(all.errors.size(), all.injected.size()) << all.run.log;
    const std::string where = "prefs: saving '" + all.saveFile.string() + "' failed at " +
                              fault.logStep + " of '" + all.saveFile.string() +
                              ".tmp': " + fault.reason;
    for (const std::string& line : all.errors)
        EXPECT_NE(line.find(where), std::string::npos) << line;
    EXPECT_TRUE(all.run.events("save").empty());

    // The two upgrades fail to save; the quit's save then writes them too, and all else.
    const Result recovers = launch("recovers", fault.step, 2);
    ASSERT_EQ(recovers.run.exitCode, 0) << recovers.run.log;
    EXPECT_EQ(recovers.injected.size(), 2u);
    EXPECT_EQ(recovers.errors.size(), 2u) << recovers.run.log;
    EXPECT_EQ(recovers.run.events("save").size(), 1u);
    EXPECT_EQ(withoutSeq(fileText(recovers.saveFile)), expected);
    EXPECT_EQ(filesIn(recovers.saveFile.parent_path()),
              std::vector<std::string>{"driftwood-save.json"});
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.step);
                         });

}  // namespace
