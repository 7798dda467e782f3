// The demo player in a real window (under Xvfb in CI): after 600 frames of play the items on the
// islander's back are exactly what the carried counters say.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(GameWindow, DemoRunOf600FramesEndsWithTheStackEqualToTheCounters) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display: run the tests under Xvfb (xvfb-run -a -s \"-screen 0 "
                        "720x1280x24\") to run the game in a window";
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-stack-" + std::to_string(::getpid()));
    // A reused process id could bring back an old directory, and a stale report in it would turn
    // the skip below into a failure. Removing a missing path is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path report = dir / "report.json", trace = dir / "trace.jsonl", log = dir / "log.txt";
    const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) +
                            "/app/driftwood --autoplay --frames 600 --report " + report.string() +
                            " --trace " + trace.string() + " --save-dir " +
                            (dir / "save").string() + " > " + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    // The status is in wait format, so an exit code of 1 arrives as 256; WEXITSTATUS has a meaning
    // only after this check.
    ASSERT_TRUE(WIFEXITED(status));
    // A failed run that still left a report is not skipped: it fails at the next assertion.
    if (WEXITSTATUS(status) != 0 && !fs::exists(report))
        GTEST_SKIP() << "the game could not open a window here; see " << log.string();
    ASSERT_EQ(WEXITSTATUS(status), 0) << "see " << log.string();

    std::ifstream in(report);
    // With exceptions off, a missing or broken report parses to a discarded value, which fails the
    // contains() check.
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(r.contains("stack") && r.contains("counters")) << r.dump();
    EXPECT_EQ(r.value("frames", 0), 600);
    // Entry 0 is not compared.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(r["stack"][size_t(k)], r["counters"][size_t(k)]) << "kind " << k;
    int carried = 0;
    // The match is on raw text, so a space after the colon would hide the event.
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"ev\":\"collect\"") != std::string::npos) ++carried;
    EXPECT_GT(carried, 0) << "the demo player picked nothing up: the check says nothing";
    // After a failure the report, trace and log stay on disk.
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
