// Runs the built game twice on one save folder: the first launch marks the game as played and
// writes the idle values at quit; the next launch restores them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/core/prefs.h"

namespace {

namespace fs = std::filesystem;

struct RunFolder {
    fs::path dir;
    RunFolder() {
        std::random_device rd;
        dir = fs::temp_directory_path() /
              ("driftwood-save-run-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(dir / "save");
    }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path saveFile() const { return dir / "save" / "driftwood-save.json"; }

    /// Runs 600 headless frames; returns the exit code and fills `report`.
    int run(nlohmann::json& report) const {
        const fs::path reportFile = dir / "report.json";
        const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) +
                                "/app/driftwood --headless --frames 600 --save-dir " +
                                (dir / "save").string() + " --report " + reportFile.string() +
                                " > " + (dir / "log.txt").string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(reportFile);
        if (in) report = nlohmann::json::parse(in, nullptr, false);
        return rc;
    }
    std::string log() const {
        std::ifstream in(dir / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(SaveRun, FirstLaunchMarksThePlayAndWritesTheIdleKeysAtQuit) {
    RunFolder f;
    nlohmann::json report;
    ASSERT_EQ(f.run(report), 0) << f.log();

    engine::PreferenceStore saved;
    saved.open(f.saveFile());
    EXPECT_EQ(saved.getInt("HasPlayed"), 1);
    for (const char* key : {"worldLevel", "money", "farmValue", "randomRewardCount", "gameSpeed"})
        EXPECT_TRUE(saved.hasKey(key)) << key << " was not written at quit";

    ASSERT_TRUE(report.is_object()) << f.log();
    EXPECT_TRUE(report["balance"].is_number());
    EXPECT_EQ(report["save_keys"]["HasPlayed"], 1);
}

TEST(SaveRun, ALaterLaunchRestoresTheSavedValues) {
    RunFolder f;
    {
        engine::PreferenceStore earlier;
        earlier.open(f.saveFile());
        earlier.setInt("HasPlayed", 1);
        earlier.setInt("worldLevel", 1);
        earlier.setFloat("money", 1234.5f);
        earlier.setFloat("farmValue", 5000.0f);
        earlier.setInt("randomRewardCount", 0);
        earlier.setFloat("gameSpeed", 1.0f);
        ASSERT_TRUE(earlier.save());
    }
    nlohmann::json report;
    ASSERT_EQ(f.run(report), 0) << f.log();
    ASSERT_TRUE(report.is_object()) << f.log();
    // The balance may only have grown from the restored value during the run.
    EXPECT_GE(report["balance"].get<double>(), 1234.5) << f.log();

    engine::PreferenceStore saved;
    saved.open(f.saveFile());
    EXPECT_EQ(saved.getInt("HasPlayed"), 1);
    EXPECT_EQ(saved.getInt("worldLevel"), 1);
    EXPECT_GE(saved.getFloat("money"), 1234.5f);
    EXPECT_GE(saved.getFloat("farmValue"), 5000.0f);
}

TEST(SaveRun, ACorruptSaveIsKeptAsideAndTheGameStartsFresh) {
    RunFolder f;
    const std::string garbage = "{\"ints\": {\"HasPlayed\": 1, \"money\": ";
    std::ofstream(f.saveFile(), std::ios::binary) << garbage;
    nlohmann::json report;
    ASSERT_EQ(f.run(report), 0) << f.log();
    EXPECT_NE(f.log().find("corrupt"), std::string::npos) << f.log();

    // The bad file is kept byte for byte beside the new save.
    const fs::path aside = f.dir / "save" / "driftwood-save.json.corrupt-1";
    ASSERT_TRUE(fs::exists(aside)) << f.log();
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    // A first launch again: marked as played, with the idle keys written at quit.
    engine::PreferenceStore saved;
    saved.open(f.saveFile());
    EXPECT_EQ(saved.getInt("HasPlayed"), 1);
    EXPECT_TRUE(saved.hasKey("money"));
}

TEST(SaveRun, TerminationSignalQuitsThroughTheSavingQuitPath) {
    RunFolder f;
    // No frame limit: the run ends only when the signal arrives (late enough for the level
    // scene to be running even on a slow, loaded machine).
    const std::string cmd = "timeout --preserve-status -s TERM 8 " +
                            std::string(DRIFTWOOD_BINARY_DIR) +
                            "/app/driftwood --headless --save-dir " + (f.dir / "save").string() +
                            " > " + (f.dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << f.log();
    EXPECT_EQ(WEXITSTATUS(rc), 0) << f.log();
    EXPECT_NE(f.log().find("driftwood: frames="), std::string::npos) << f.log();
    engine::PreferenceStore saved;
    saved.open(f.saveFile());
    EXPECT_EQ(saved.getInt("HasPlayed"), 1);
    EXPECT_TRUE(saved.hasKey("gameSpeed")) << "the idle values were not written at quit";
}

}  // namespace
