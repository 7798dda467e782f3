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
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string saveDir;     // empty: the XDG data directory
    std::string contentDir;  // empty: the shipped content
    uint32_t seed = 1;
    bool checkContent = false;
    std::string reportFile;
    std::string inputFile;
    std::string traceFile;
    std::string screenshotFile;
    bool help = false;
};

/// Parses argv. On a malformed or unknown option returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();
/// $XDG_DATA_HOME/driftwood-isle, else ~/.local/share/driftwood-isle.
std::string defaultSaveDir();

}  // namespace app
