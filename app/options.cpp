#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::string usage() {
    return "usage: driftwood [options]\n"
           "  --headless          no window and no audio; a simulated clock of 60 frames per game "
           "second\n"
           "  --frames N          run N frames, then quit (saves happen as on a normal quit)\n"
           "  --seconds S         run S game seconds, then quit\n"
           "  --save-dir DIR      where the save file lives (default: "
           "$XDG_DATA_HOME/driftwood-isle)\n"
           "  --content DIR       content folder (default: the shipped content)\n"
           "  --seed N            seed of the game's random numbers (default 1)\n"
           "  --check-content     validate all content, print every problem, exit 1 if any\n"
           "  --report FILE       at quit, write a JSON report of the run\n"
           "  --input FILE        timed input script (JSON steps {\"t\", \"pointer\", "
           "\"joystick\"}, {\"t\", \"tap\": [x, y]}, {\"t\", \"press\": \"Path\"})\n"
           "  --autoplay          the demo player plays the game (with or without a window)\n"
           "  --trace FILE        write the run's game events, one JSON object per line\n"
           "  --screenshot FILE   with --frames N: write the last frame to a PNG and quit\n"
           "  --help              this text\n";
}

std::string defaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/driftwood-isle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/driftwood-isle";
    return "driftwood-isle-data";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                error = a + " needs a non-empty value";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, n) || n < 0) {
                error = "--frames takes a whole number of frames (0 or more), got \"" + v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (end != v.c_str() + v.size() || !std::isfinite(s) || s < 0) {
                error = "--seconds takes a number of seconds (0 or more), got \"" + v + "\"";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.seed)) {
                error = "--seed takes a whole number from 0 to 4294967295, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && !o.frames) {
        error = "--screenshot needs --frames N";
        return std::nullopt;
    }
    if (o.autoplay && !o.inputFile.empty()) {
        error = "--autoplay and --input cannot be used together";
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && o.headless) {
        error = "--screenshot needs a window; it cannot be used with --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
