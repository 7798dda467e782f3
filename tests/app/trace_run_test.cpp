// The trace of a run: one JSON object per line, in game order, each with t, frame and ev.
#include <map>
#include <string>

#include "tests/app/game_run.h"

namespace {

TEST(TraceRun, EveryLineCarriesTimeFrameAndEventInGameOrder) {
    // Walk into the tree north of the landing spot: chopping credits logs, and later stations
    // add their own events; every line must be well formed and in order either way.
    const auto run = gamerun::run("trace", "--seconds 8", R"([
        {"t": 0.5, "pointer": true, "joystick": [0, 1]},
        {"t": 6, "pointer": false}])");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    double lastT = 0;
    int64_t lastFrame = 0;
    for (const auto& e : run.trace) {
        ASSERT_TRUE(e.is_object());
        ASSERT_TRUE(e.contains("t") && e.contains("frame") && e.contains("ev")) << e.dump();
        EXPECT_GE(e["t"].get<double>(), lastT);
        EXPECT_GE(e["frame"].get<int64_t>(), lastFrame);
        lastT = e["t"].get<double>();
        lastFrame = e["frame"].get<int64_t>();
    }
}

// The demo player walks from station to station: in the trace each zone is entered, left and
// entered again, never entered twice without leaving in between (a scene load starts afresh).
TEST(TraceRun, ThePlayerEntersAndLeavesEachZoneInTurn) {
    const auto run = gamerun::run("trace-zones", "--autoplay --seconds 100 --seed 2");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    std::map<std::string, bool> inside;
    std::map<std::string, int> enters;
    for (const auto& e : run.trace) {
        const std::string ev = e["ev"];
        if (ev == "scene_load") inside.clear();
        if (ev != "zone_enter" && ev != "zone_exit") continue;
        EXPECT_EQ(e.value("who", ""), "player") << e.dump();
        const std::string zone = e.value("zone", "");
        ASSERT_FALSE(zone.empty()) << e.dump();
        const bool entering = ev == "zone_enter";
        EXPECT_NE(inside[zone], entering) << "frame " << e["frame"] << ": " << e.dump();
        inside[zone] = entering;
        if (entering) ++enters[zone];
    }
    int revisited = 0;
    for (const auto& [zone, n] : enters) revisited += n >= 2;
    EXPECT_GE(revisited, 2) << "the player came back to fewer than two zones";
}

TEST(TraceRun, AnUnwritableTraceFileIsAUsageError) {
    const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) +
                            "/app/driftwood --headless --frames 1 --trace "
                            "/nonexistent-dir/x/trace.jsonl > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
