// The game in a window on a machine whose sound output cannot be opened: it plays on in
// silence, and the sound library's own error lines give way to the game's one warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(GameWindow, NoSoundDeviceIsOneWarningLineAndTheGamePlaysSilently) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display: run the tests under Xvfb (xvfb-run -a -s \"-screen 0 "
                        "720x1280x24\") to run the game in a window";
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-nosound-" + std::to_string(::getpid()));
    struct Case {
        const char* env;
    };
    // Each names a device or server that cannot be there, so no machine opens it.
    const Case cases[] = {
        {"SDL_AUDIODRIVER=alsa AUDIODEV=/nowhere/driftwood"},
        {"SDL_AUDIODRIVER=alsa ALSA_CARD=DriftwoodNoSuchCard"},
        {"SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:/nowhere/driftwood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path err = dir / "err.txt", report = dir / "report.json";
        const std::string cmd = std::string("env ") + c.env + " " + DRIFTWOOD_BINARY_DIR +
                                "/app/driftwood --frames 10 --report " + report.string() +
                                " --save-dir " + (dir / "save").string() + " > /dev/null 2> " +
                                err.string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        std::vector<std::string> lines;
        std::ifstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[info] ", 0) != 0) lines.push_back(line);
        // A front end that cannot start at all (no OpenGL 3.3 here) says so in its one line.
        if (WEXITSTATUS(status) == 1 && !lines.empty() && lines[0].rfind("driftwood: ", 0) == 0)
            GTEST_SKIP() << "the game could not open a window here: " << lines[0];
        ASSERT_EQ(WEXITSTATUS(status), 0) << ::testing::PrintToString(lines);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0].rfind("[warning] audio: the sound device did not open (", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
        std::ifstream reportIn(report);
        const nlohmann::json r = nlohmann::json::parse(reportIn, nullptr, false);
        EXPECT_EQ(r.value("frames", 0), 10) << "the game did not play on";
    }
    fs::remove_all(dir);
}

}  // namespace
