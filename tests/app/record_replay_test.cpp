// Recordings: a recorded run replayed headless takes the very same path (the trace and the end
// save to the byte), from the recorded start save and wall clock, with the recorded input and
// host answers; a damaged recording is refused with one line, a cut one replays up to its end.
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/app/game_run.h"

namespace {

namespace fs = gamerun::fs;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The replay's trace and end save are the recorded run's, byte for byte.
void expectSameRun(const gamerun::GameRun& recorded, const gamerun::GameRun& replayed) {
    ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
    EXPECT_NE(replayed.log.find("replay: "), std::string::npos) << replayed.log;
    EXPECT_EQ(replayed.log.find("parted"), std::string::npos) << replayed.log;
    const std::string trace = fileText(recorded.dir / "trace.jsonl");
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace == fileText(replayed.dir / "trace.jsonl")) << "the traces differ";
    const std::string save = fileText(recorded.dir / "save" / "driftwood-save.json");
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(save, fileText(replayed.dir / "save" / "driftwood-save.json"));
}

/// The whole trace lines of frames before `frame`.
std::vector<std::string> linesBefore(const fs::path& trace, int64_t frame) {
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("frame", int64_t(0)) < frame) out.push_back(line);
    }
    return out;
}

// From a save two hours old (so the welcome-back window offers the time away), the demo player
// plays a minute; the replay, in a fresh folder, starts from the recorded save and clock.
TEST(RecordReplay, ADemoRunFromAnOldSaveReplaysToTheSameTraceAndSave) {
    const std::string name = "record-demo";
    gamerun::run(name, "--autoplay --seconds 40 --now 1800000000");
    const fs::path recording = gamerun::runFolder(name) / "demo.rec.json";
    const auto recorded = gamerun::run(
        name, "--autoplay --seconds 60 --seed 5 --now 1800007200 --record " + recording.string(),
        "", false);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.events("offline").empty()) << "the time away was offered";
    const auto replayed = gamerun::run("replay-demo", "--replay " + recording.string());
    expectSameRun(recorded, replayed);
    EXPECT_NE(replayed.log.find("replay: 3600 of 3600 recorded frames"), std::string::npos)
        << replayed.log;
    EXPECT_EQ(replayed.report["autoplay"], recorded.report["autoplay"]);

    // --until: the replay stops at that game second and reports there.
    const auto until =
        gamerun::run("replay-until", "--replay " + recording.string() + " --until 30");
    ASSERT_EQ(until.exitCode, 0) << until.log;
    const double stopped = until.report["game_seconds"].get<double>();
    EXPECT_GE(stopped, 30.0);
    EXPECT_LT(stopped, 30.02);
    const int64_t frames = until.report["frames"].get<int64_t>();
    EXPECT_EQ(linesBefore(recorded.dir / "trace.jsonl", frames),
              linesBefore(until.dir / "trace.jsonl", frames));
}

// A hand-driven run: taps, a walk, windows opened and closed by presses and the back action,
// and the capacity button's rewarded video, whose answers come from the host's own thread.
TEST(RecordReplay, AScriptWithTapsAndARewardedVideoReplays) {
    const std::string script = R"([
 {"t": 5.6, "tap": [360, 700]},
 {"t": 6.5, "pointer": true, "joystick": [0.6, 0.8]},
 {"t": 8.5, "pointer": false},
 {"t": 9, "press": "HUD/CapacityButton"},
 {"t": 10, "press": "HUD/TapMoneyButton"},
 {"t": 10.5, "tap": [120, 1100]},
 {"t": 11, "press": "HUD/SettingsButton"},
 {"t": 12, "back": true},
 {"t": 12.5, "pointer": true, "joystick": [-1, 0]},
 {"t": 14, "pointer": false}])";
    const fs::path recording = gamerun::runFolder("record-script") / "script.rec.json";
    fs::remove_all(recording.parent_path());
    fs::create_directories(recording.parent_path());
    const auto recorded =
        gamerun::run("record-script", "--seconds 16 --record " + recording.string(), script, false);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.events("capacity").empty()) << "the video's reward";
    ASSERT_GE(recorded.events("host").size(), 3u) << "SHOW, SUCC, CLOSE";
    const std::string text = fileText(recording);
    EXPECT_NE(text.find("\"host\":[["), std::string::npos);
    EXPECT_NE(text.find("\"back\""), std::string::npos);
    EXPECT_NE(text.find("\"stick\",0.6,0.8"), std::string::npos);
    expectSameRun(recorded, gamerun::run("replay-script", "--replay " + recording.string()));
}

/// A short recording to damage.
std::string shortRecording(const fs::path& file) {
    if (!fs::exists(file)) {
        fs::create_directories(file.parent_path());
        gamerun::run("record-short", "--autoplay --seconds 3 --record " + file.string(), "", false);
    }
    return fileText(file);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(RecordReplay, ADamagedRecordingIsRefusedWithOneLineNamingTheFault) {
    const fs::path good = gamerun::runFolder("record-short") / "short.rec.json";
    fs::remove_all(good.parent_path());
    const std::string text = shortRecording(good);
    ASSERT_NE(text.find("],\"end\":"), std::string::npos) << text.substr(0, 300);
    const size_t secondLine = text.find('\n') + 1;
    struct Damage {
        const char* what;
        std::string text;
        const char* says;
    };
    const Damage damages[] = {
        {"cut inside a line", text.substr(0, secondLine + 20), "line 2: cut short"},
        {"cut inside the header", text.substr(0, 40), "line 1: cut short inside the header"},
        {"empty", "", "the file is empty"},
        {"another kind of file", "[1, 2, 3]\n", "not a driftwood recording"},
        {"a wrong digest",
         std::regex_replace(text, std::regex("\"content\":\"[0-9a-f]+\""),
                            "\"content\":\"0123456789abcdef\""),
         "recorded on content 0123456789abcdef"},
        {"another format version", replaced(text, "\"version\":1", "\"version\":7"),
         "recording format version 7; this program reads version 1"},
        {"another program", replaced(text, "\"program\":\"", "\"program\":\"0.1-"),
         "recorded by version 0.1-"},
        {"a bad step", replaced(text, "\"steps\":[[0.016666668,60]]", "\"steps\":[[\"x\",60]]"),
         "line 2: field \"steps\" entry 1: expected [seconds, frames]"},
        {"an unknown input", replaced(text, "\"down\"", "\"jump\""), "unknown input \"jump\""},
        {"a bad seed", replaced(text, "\"seed\":1", "\"seed\":-4"), "field \"options.seed\""},
        {"a frame out of order", replaced(text, ",\"frame\":60,", ",\"frame\":61,"),
         "line 3: field \"frame\": expected 60"},
        {"cut off after a line that claims two billion frames",
         replaced(text.substr(0, text.find('\n', secondLine) + 1), "[[0.016666668,60]]",
                  "[[0.016666668,2000000000]]"),
         "line 2: field \"steps\" entry 1: more frames in one line than a recording holds"},
        {"a pointer position beyond a float",
         replaced(text, "\"down\",360,384", "\"down\",1.2e68,384"),
         "a pointer position on the 720x1280 reference screen or near it"},
        {"a pointer position far off the screen",
         replaced(text, "\"down\",360,384", "\"down\",360,-90000"),
         "a pointer position on the 720x1280 reference screen or near it"},
    };
    const fs::path dir = gamerun::runFolder("record-damaged");
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "bad.rec.json", std::ios::binary) << d.text;
        const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) +
                                "/app/driftwood --headless --replay " +
                                (dir / "bad.rec.json").string() + " --save-dir " +
                                (dir / "save").string() + " 2> " + (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string err = fileText(dir / "err.txt");
        EXPECT_NE(err.find(d.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(dir / "save" / "driftwood-save.json")) << "nothing was saved";
    }
}

// A run killed while it records leaves whole seconds behind, and they replay: the same trace
// up to where the recording ends.
TEST(RecordReplay, ARecordingCutByAKillReplaysUpToItsEnd) {
    const fs::path dir = gamerun::runFolder("record-killed");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path recording = dir / "killed.rec.json";
    const std::string cmd = "timeout -s KILL 2 " + std::string(DRIFTWOOD_BINARY_DIR) +
                            "/app/driftwood --headless --autoplay --seconds 100000 --record " +
                            recording.string() + " --trace " + (dir / "trace.jsonl").string() +
                            " --save-dir " + (dir / "save").string() + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) << status;
    const std::string text = fileText(recording);
    ASSERT_EQ(text.back(), '\n') << "a kill leaves whole lines";
    ASSERT_EQ(text.find("],\"end\":"), std::string::npos);

    const auto replayed = gamerun::run("replay-killed", "--replay " + recording.string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
    EXPECT_NE(replayed.log.find("without its end record (the recorded run was cut off)"),
              std::string::npos)
        << replayed.log;
    const int64_t frames = replayed.report["frames"].get<int64_t>();
    EXPECT_GT(frames, 120) << "the recording holds some seconds";
    // What the killed run's trace had written out (its last line may be cut) is where the
    // replay went too.
    std::vector<std::string> killed = linesBefore(dir / "trace.jsonl", frames);
    if (!killed.empty()) killed.pop_back();
    ASSERT_FALSE(killed.empty());
    std::vector<std::string> replay = linesBefore(replayed.dir / "trace.jsonl", frames);
    replay.resize(std::min(replay.size(), killed.size()));
    EXPECT_EQ(killed, replay);
}

}  // namespace

namespace {

// "保存录像" in the settings: there while the run is recorded or replayed (pressing it names the
// file), hidden otherwise.
TEST(RecordReplay, TheSettingsOfferTheRecordingOnlyWhileOneIsMade) {
    const std::string script = R"([
 {"t": 8, "tap": [360, 700]},
 {"t": 8.5, "press": "HUD/SettingsButton"},
 {"t": 9.5, "press": "HUD/SettingsWindow/Panel/Recording"},
 {"t": 9.8, "tap": [637, 166]}])";
    const fs::path recording = gamerun::runFolder("record-settings") / "settings.rec.json";
    fs::remove_all(recording.parent_path());
    fs::create_directories(recording.parent_path());
    const auto recorded = gamerun::run(
        "record-settings", "--seconds 10 --record " + recording.string(), script, false);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    EXPECT_NE(recorded.log.find("the recording is being written into " + recording.string()),
              std::string::npos)
        << recorded.log;
    // The replay lays the settings out as the recorded run did (with the row), so the tap on
    // the close control closes the window there too.
    ASSERT_EQ(recorded.events("window").back()["open"], false) << recorded.log;
    expectSameRun(recorded, gamerun::run("replay-settings", "--replay " + recording.string()));

    const auto plain = gamerun::run("plain-settings", "--seconds 10", script);
    EXPECT_EQ(plain.exitCode, 2) << "the row is hidden: the press finds nothing";
    EXPECT_NE(plain.log.find("HUD/SettingsWindow/Panel/Recording"), std::string::npos) << plain.log;
}

}  // namespace
