// A run in a real window (under Xvfb in CI) steps on the real clock and takes the player's input
// as it comes; recorded, it replays headless to the same trace and end save, and in a window
// the replay stops at a chosen game second to show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kGame = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood";

/// Runs the game with `args`, its trace, save folder and log in `dir`; the exit code.
int runIn(const fs::path& dir, const std::string& args) {
    fs::create_directories(dir);
    const std::string cmd = kGame + " " + args + " --trace " + (dir / "trace.jsonl").string() +
                            " --save-dir " + (dir / "save").string() + " --report " +
                            (dir / "report.json").string() + " > " + (dir / "log.txt").string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RecordWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no display: run the tests under Xvfb (xvfb-run -a -s \"-screen 0 "
                            "720x1280x24\") to record a window's run";
        dir_ = fs::temp_directory_path() /
               ("driftwood-record-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }

    /// Records a window run of `args` and replays it headless: the same trace and end save.
    void recordAndReplay(const std::string& args) {
        const int rc = runIn(dir_ / "window", args + " --record " + recording().string());
        if (rc == 1 && !fs::exists(recording()))
            GTEST_SKIP() << "the game could not open a window here; see " << dir_ / "window";
        ASSERT_EQ(rc, 0) << fileText(dir_ / "window" / "log.txt");
        const std::string text = fileText(recording());
        EXPECT_NE(text.find("\"frontend\":\"window\""), std::string::npos);
        ASSERT_EQ(runIn(dir_ / "replay", "--headless --replay " + recording().string()), 0)
            << fileText(dir_ / "replay" / "log.txt");
        const std::string log = fileText(dir_ / "replay" / "log.txt");
        EXPECT_EQ(log.find("parted"), std::string::npos) << log;
        const std::string trace = fileText(dir_ / "window" / "trace.jsonl");
        ASSERT_FALSE(trace.empty());
        EXPECT_TRUE(trace == fileText(dir_ / "replay" / "trace.jsonl")) << "the traces differ";
        const std::string save = fileText(dir_ / "window" / "save" / "driftwood-save.json");
        ASSERT_FALSE(save.empty());
        EXPECT_EQ(save, fileText(dir_ / "replay" / "save" / "driftwood-save.json"));
    }

    fs::path recording() const { return dir_ / "run.rec.json"; }
    fs::path dir_;
};

TEST_F(RecordWindow, TheDemoPlayerInAWindowReplaysHeadlessToTheSameTraceAndSave) {
    recordAndReplay("--autoplay --frames 900");
}

// Taps, a walk, a window and the back key, and the capacity button's rewarded video: the
// window's host plays it as an overlay for three seconds and answers from a thread of its own.
// The replay in a window stops during the video and shows it.
TEST_F(RecordWindow, AScriptWithARewardedVideoReplaysHeadlessAndStopsInAWindow) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "input.json") << R"([
 {"t": 5.6, "tap": [360, 700]},
 {"t": 6.5, "pointer": true, "joystick": [0.6, 0.8]},
 {"t": 8.5, "pointer": false},
 {"t": 9, "press": "HUD/CapacityButton"},
 {"t": 10.5, "tap": [120, 1100]},
 {"t": 13, "press": "HUD/SettingsButton"},
 {"t": 14, "back": true}])";
    recordAndReplay("--seconds 15 --input " + (dir_ / "input.json").string());
    if (HasFailure() || IsSkipped()) return;
    const std::string trace = fileText(dir_ / "window" / "trace.jsonl");
    EXPECT_NE(trace.find("\"ev\":\"capacity\""), std::string::npos) << "the video's reward";

    const fs::path png = dir_ / "video.png";
    ASSERT_EQ(runIn(dir_ / "until", "--replay " + recording().string() +
                                        " --until 10.5 --screenshot " + png.string()),
              0)
        << fileText(dir_ / "until" / "log.txt");
    const nlohmann::json report =
        nlohmann::json::parse(fileText(dir_ / "until" / "report.json"), nullptr, false);
    EXPECT_GE(report.value("game_seconds", 0.0), 10.5);
    EXPECT_LT(report.value("game_seconds", 0.0), 10.9);
    EXPECT_GT(fs::file_size(png), 10000u);
}

}  // namespace
