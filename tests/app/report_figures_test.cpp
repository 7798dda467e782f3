// The machine figures of a headless run's report: the time from launch to the first frame and
// to the first frame of Main with its loader done, and the peak resident memory.
#include "tests/app/game_run.h"

namespace {

TEST(ReportFigures, StartupTimeEndsOnTheLoadersLastStageAndMemoryIsPlausible) {
    const auto run = gamerun::run("figures", "--frames 420");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const nlohmann::json& r = run.report;
    ASSERT_TRUE(r.contains("startup_ms")) << r.dump(2);
    // The start-up ends on the frame in which Main's loader ran its last stage.
    std::vector<nlohmann::json> stages = run.events("loader");
    ASSERT_FALSE(stages.empty());
    ASSERT_EQ(stages.back()["stage"], 100);
    EXPECT_EQ(r["startup_frames"], stages.back()["frame"]);
    const double first = r["first_frame_ms"].get<double>(), startup = r["startup_ms"].get<double>();
    EXPECT_GT(first, 0.0);
    EXPECT_GT(startup, first);
    EXPECT_LT(startup, 120000.0) << "two minutes even in the sanitizer build on a busy machine";
    // The game and its content: more than a few megabytes, far less than a few gigabytes.
    EXPECT_GT(r["peak_rss_kb"].get<int64_t>(), 8 * 1024);
    EXPECT_LT(r["peak_rss_kb"].get<int64_t>(), 4 * 1024 * 1024);
    EXPECT_FALSE(r.contains("render")) << "headless runs draw nothing";
}

TEST(ReportFigures, ARunThatEndsBeforeTheLoaderHasNoStartupTime) {
    const auto run = gamerun::run("figures-short", "--frames 10");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_FALSE(run.report.contains("startup_ms"));
    EXPECT_FALSE(run.report.contains("startup_frames"));
    EXPECT_GT(run.report["first_frame_ms"].get<double>(), 0.0);
    EXPECT_GT(run.report["peak_rss_kb"].get<int64_t>(), 0);
}

}  // namespace
