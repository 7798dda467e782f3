// A window run is quiet: warnings and errors only, unless --verbose asks for the information
// lines too. (Headless runs keep every line: tests and tools read them.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(GameWindow, LogsWarningsAndErrorsOnlyUnlessVerbose) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display: run the tests under Xvfb (xvfb-run -a -s \"-screen 0 "
                        "720x1280x24\") to run the game in a window";
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-quiet-log-" + std::to_string(::getpid()));
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "default");
        // A fresh save folder (an information line: no save yet) and a sound device that cannot
        // open (a warning line).
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path err = dir / "err.txt";
        const std::string cmd =
            std::string("env SDL_AUDIODRIVER=alsa AUDIODEV=/nowhere/driftwood ") +
            DRIFTWOOD_BINARY_DIR + "/app/driftwood --frames 10 --save-dir " +
            (dir / "save").string() + (verbose ? " --verbose" : "") + " > /dev/null 2> " +
            err.string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        std::vector<std::string> lines;
        std::ifstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (WEXITSTATUS(status) == 1 && !lines.empty() && lines[0].rfind("driftwood: ", 0) == 0)
            GTEST_SKIP() << "the game could not open a window here: " << lines[0];
        ASSERT_EQ(WEXITSTATUS(status), 0) << ::testing::PrintToString(lines);
        int info = 0, warnings = 0;
        for (const std::string& line : lines) {
            info += line.rfind("[info] ", 0) == 0;
            warnings += line.rfind("[warning] ", 0) == 0;
        }
        EXPECT_EQ(warnings, 1) << ::testing::PrintToString(lines);
        if (verbose)
            EXPECT_GE(info, 1) << ::testing::PrintToString(lines);
        else
            EXPECT_EQ(info, 0) << ::testing::PrintToString(lines);
    }
    fs::remove_all(dir);
}

}  // namespace
