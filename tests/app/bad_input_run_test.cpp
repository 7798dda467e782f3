// The real game given bad input at run time: a script pressing an object that is not there,
// and a window asked for on a machine without a display.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "app/desktop/desktop_frontend.h"
#include "game_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BadInputRun, APressOfAMissingObjectEndsTheRunThroughTheQuitPathWithCodeTwo) {
    const gamerun::GameRun r = gamerun::run("missing-press", "--seconds 30",
                                            "[{\"t\": 0, \"pointer\": false},\n"
                                            " {\"t\": 6, \"press\": \"HUD/NoSuchButton\"},\n"
                                            " {\"t\": 7, \"press\": \"HUD/CapacityButton\"}]");
    EXPECT_EQ(r.exitCode, 2) << r.log;
    EXPECT_NE(r.log.find("input.json:2: step 2: \"press\": cannot press \"HUD/NoSuchButton\""),
              std::string::npos)
        << r.log;
    // The run stopped at the step, not at 30 s, and quit as a normal quit does: the save and
    // the report are written.
    ASSERT_TRUE(r.report.is_object()) << r.log;
    EXPECT_LT(r.report["game_seconds"].get<double>(), 6.5);
    EXPECT_GE(r.report["game_seconds"].get<double>(), 6.0);
    EXPECT_TRUE(r.save.is_object()) << r.log;
    EXPECT_TRUE(r.events("host").empty()) << "a step after the failed press was played";
}

/// Runs the window build of the game with the environment changed as given (an empty value
/// unsets the variable); a run that does not end within a minute counts as running for ever.
struct WindowRun {
    int exitCode = -1;
    std::vector<std::string> out, err;
    bool saved = false;
};

WindowRun runWindow(const testsupport::TempDir& dir, const std::map<std::string, std::string>& env,
                    const std::string& args) {
    // env takes its -u options before the assignments.
    std::string cmd = "env", set;
    for (const auto& [name, value] : env)
        (value.empty() ? cmd : set) += value.empty() ? " -u " + name : " " + name + "=" + value;
    cmd += set;
    const fs::path out = dir.path / "out.txt", err = dir.path / "err.txt", save = dir.path / "save";
    cmd += " timeout 60 " + std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood --save-dir " +
           save.string() + " " + args + " > " + out.string() + " 2> " + err.string();
    WindowRun r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = linesOf(out);
    r.err = linesOf(err);
    r.saved = fs::exists(save / "driftwood-save.json");
    return r;
}

TEST(BadInputRun, AWindowRunWithoutADisplaySaysSoInOneLineAndExitsOne) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path / "runtime");  // no Wayland socket in it
    const std::string runtime = (dir.path / "runtime").string();
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::string args, mentions;
    };
    const Case cases[] = {
        {"nothing set",
         {{"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"WAYLAND_SOCKET", ""},
          {"SDL_VIDEODRIVER", ""},
          {"XDG_RUNTIME_DIR", runtime}},
         "--frames 1000000",
         "neither DISPLAY nor a Wayland socket"},
        {"demo mode, no runtime folder",
         {{"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"WAYLAND_SOCKET", ""},
          {"SDL_VIDEODRIVER", ""},
          {"XDG_RUNTIME_DIR", ""}},
         "--autoplay",
         "neither DISPLAY"},
        // The window system is started here, and the system's D-Bus library keeps a block
        // to the end of the process that leak checkers cannot attribute (as in the window
        // tests); the other checks of a sanitizer build stay on.
        {"an X display that is not there",
         {{"ASAN_OPTIONS", "detect_leaks=0"},
          {"DISPLAY", ":64999"},
          {"WAYLAND_DISPLAY", ""},
          {"WAYLAND_SOCKET", ""},
          {"SDL_VIDEODRIVER", ""},
          {"XDG_RUNTIME_DIR", runtime}},
         "",
         "DISPLAY=:64999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRun r = runWindow(dir, c.env, c.args);
        EXPECT_EQ(r.exitCode, 1) << "124 means it ran on with no window";
        ASSERT_EQ(r.err.size(), 1u) << ::testing::PrintToString(r.err);
        for (const std::string& part :
             {std::string("driftwood: no display"), std::string("--headless"),
              std::string("xvfb-run"), c.mentions})
            EXPECT_NE(r.err[0].find(part), std::string::npos) << r.err[0];
        EXPECT_TRUE(r.out.empty()) << ::testing::PrintToString(r.out);
        EXPECT_FALSE(r.saved);
    }
}

TEST(BadInputRun, WindowSystemsAreTheOnesThatAreThere) {
    testsupport::TempDir dir;
    // A listening Wayland-style socket in a runtime folder.
    const std::string socketPath = (dir.path / "wayland-7").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    dir.write("wayland-0", "a plain file is no socket");
    const std::string runtime = dir.path.string();
    struct Case {
        std::map<std::string, std::string> env;
        std::string drivers;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"DISPLAY", ""}}, ""},
        {{{"DISPLAY", ":0"}}, "x11"},
        {{{"XDG_RUNTIME_DIR", runtime}}, ""},  // the default wayland-0 is not a socket
        {{{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", "wayland-7"}}, "wayland"},
        {{{"WAYLAND_DISPLAY", "wayland-7"}}, ""},  // a relative name needs the runtime folder
        {{{"WAYLAND_DISPLAY", socketPath}}, "wayland"},
        {{{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", socketPath}}, "x11,wayland"},
        {{{"WAYLAND_SOCKET", "5"}}, "wayland"},
        {{{"SDL_VIDEODRIVER", "offscreen"}}, "offscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.env));
        const auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(app::reachableVideoDrivers(env), c.drivers);
    }
    ::close(fd);
}

}  // namespace
