// Command-line options of the driftwood executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    /// `--autoplay line`: the demo player only follows the guide line.
    bool autoplayLine = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string saveDir;     // empty: the XDG data directory
    std::string contentDir;  // empty: the shipped content
    uint32_t seed = 1;
    /// The wall clock at launch (seconds since the Unix epoch); headless runs default to a
    /// fixed moment, a window to the system clock.
    std::optional<double> now;
    bool checkContent = false;
    /// `--lang CODE`: the interface language (a code of the content's text table), saved as
    /// the player's choice; empty: the saved choice, else the system's language.
    std::string language;
    std::string reportFile;
    std::string inputFile;
    std::string traceFile;
    std::string screenshotFile;
    /// `--record FILE`: the run is recorded into FILE as it goes.
    std::string recordFile;
    /// `--replay FILE`: the run replays FILE (its start save, options, frame times and input).
    std::string replayFile;
    /// `--export-save FILE`: write the save folder's game as a save code into FILE, and quit.
    std::string exportSaveFile;
    /// `--import-save FILE`: check the save code in FILE and make it the save folder's game.
    std::string importSaveFile;
    /// `--until T`: a replay stops at game second T.
    std::optional<double> until;
    /// Which of the options that a recording brings were given (a replay refuses them).
    bool seedGiven = false;
    bool help = false;
    bool version = false;
    /// Information lines in the log also in a window run (headless runs always have them).
    bool verbose = false;
    /// `--window WxH`: the window's size in pixels (0 x 0: the default, 720 x 1280).
    int windowWidth = 0, windowHeight = 0;
};

/// Parses argv (no file-system access). On a malformed, out-of-range or unknown option returns
/// nothing and sets `error` to one line naming the option, the value and what it accepts.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// Checks the folders and files the options name before anything is read or written: the
/// content folder exists, the input script can be read, the report, trace and screenshot can be
/// written, and the save folder exists or can be made (it is made here). On a problem returns
/// false with one line naming the option in `error`.
bool checkOptionPaths(const Options& options, std::string& error);
std::string usage();
/// "Driftwood Isle " and the version.
std::string versionLine();
/// The program's version alone.
std::string programVersion();
/// $XDG_DATA_HOME/driftwood-isle, else ~/.local/share/driftwood-isle.
std::string defaultSaveDir();

}  // namespace app
