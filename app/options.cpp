/*
 * Turns the command line into an Options value and checks it in two stages. parseOptions() looks
 * only at the words: it reads each option with its value, then refuses combinations that conflict,
 * without touching a file. checkOptionPaths() takes the finished Options and asks the file system
 * whether inputs can be read and outputs written, and it creates the save folder. Both stop at the
 * first problem and leave a one-line message in `error`. An option appears in the usage text, in
 * accepted() when it takes a value, and in a branch of parseOptions(), so these have to change
 * together.
 */
#include "app/options.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/to_chars.h"

namespace app {

namespace {

// The whole text must be a decimal number that fits T: "60" passes, while "60fps", " 60", "+60"
// and the empty text fail. With "60fps" `out` already holds 60 when false is returned, so callers
// must not use it after a failure.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Decimal only (no hexadecimal, no leading spaces or '+'), the same in every locale.
bool parseDecimal(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::fromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

/// What each option with a value accepts, for the error messages.
const char* accepted(const std::string& option) {
    // Options not named here fall through to "a file name". A new option that takes another kind
    // of value needs its own line, or its error messages will ask for a file.
    if (option == "--frames") return "a whole number of frames, 0 or more";
    if (option == "--seconds") return "a number of game seconds, 0 or more";
    if (option == "--seed") return "a whole number from 0 to 4294967295";
    if (option == "--now") return "seconds since 1970-01-01 UTC, from 0 to 1e12";
    if (option == "--save-dir" || option == "--content") return "a folder";
    if (option == "--lang") return "a language code of the game (zh, en)";
    if (option == "--autoplay") return "an optional mode, full or line";
    if (option == "--until") return "a game second, 0 or more";
    if (option == "--window") return "a size WIDTHxHEIGHT in pixels, each from 64 to 8192";
    return "a file name";
}

}  // namespace

std::string usage() {
    // Adjacent literals join into one string, so a printed line ends only at its \n and not where
    // the source line breaks.
    return "usage: driftwood [options]\n"
           "  --headless          no window and no audio; a simulated clock of 60 frames per game "
           "second\n"
           "  --frames N          run N frames, then quit (saves happen as on a normal quit)\n"
           "  --seconds S         run S game seconds, then quit\n"
           "  --save-dir DIR      where the save file lives (default: "
           "$XDG_DATA_HOME/driftwood-isle)\n"
           "  --content DIR       content folder (default: the shipped content)\n"
           "  --seed N            seed of the game's random numbers (default 1)\n"
           "  --lang CODE         the interface language (zh, en; saved as the player's choice)\n"
           "  --now SECONDS       the wall clock at launch, in seconds since 1970 UTC (headless "
           "default: a fixed moment)\n"
           "  --check-content     validate all content, print every problem, exit 1 if any\n"
           "  --report FILE       at quit, write a JSON report of the run\n"
           "  --input FILE        timed input script (JSON steps {\"t\", \"pointer\", "
           "\"joystick\"}, {\"t\", \"tap\": [x, y]}, {\"t\", \"press\": \"Path\"}, "
           "{\"t\", \"back\": true})\n"
           "  --autoplay [MODE]   the demo player plays the game (with or without a window);\n"
           "                      MODE line: it only follows the guide line\n"
           "  --trace FILE        write the run's game events, one JSON object per line\n"
           "  --screenshot FILE   with --frames N (or --replay): write the last frame to a PNG and "
           "quit\n"
           "  --record FILE       record the run into FILE (start save, options, frame times, "
           "input)\n"
           "  --replay FILE       replay a recording (headless or in a window) to the same trace "
           "and save\n"
           "  --until T           with --replay: stop at game second T (for --screenshot, "
           "--report)\n"
           "  --window WxH        the window's size in pixels (default 720x1280)\n"
           "  --export-save FILE  write the save folder's game as a save code into FILE, and "
           "quit\n"
           "  --import-save FILE  check the save code in FILE and make it the save folder's game "
           "(the game there becomes a backup), and quit\n"
           "  --verbose           also log information lines (a window run logs warnings and "
           "errors only)\n"
           "  --version           print the name and version, and quit\n"
           "  --help              this text\n";
}

std::string versionLine() {
    // The left side is made a std::string first, because two string literals cannot be added with
    // +.
    return std::string("Driftwood Isle ") + DRIFTWOOD_VERSION;
}

std::string programVersion() {
    return DRIFTWOOD_VERSION;
}

// A variable that is set but empty counts as unset. With only HOME=/home/user the result is
// /home/user/.local/share/driftwood-isle; with neither variable it is a folder relative to the
// working directory.
std::string defaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/driftwood-isle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/driftwood-isle";
    return "driftwood-isle-data";
}

// Conflicts are tested after the loop, so the order of options on the command line does not matter
// to them. A repeated value such as `--frames 10 --frames 20` keeps the last one, and an empty
// list gives the defaults.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word and moves `i` past it, so the loop does not read the value as an
        // option. A word starting with "--" counts as a missing value: `--report --verbose`
        // complains about --report. A single dash passes, so `--frames -5` gets as far as the
        // range check. A file whose name starts with "--" can be given as "./--name".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value (" + accepted(a) + ")";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                error = a + " needs a non-empty value (" + accepted(a) + ")";
                return false;
            }
            return true;
        };
        // Returns nullopt so that a branch can set the message and fail in one statement.
        auto bad = [&](const std::string& v) {
            error = a + " takes " + accepted(a) + ", got " + quoted(v);
            return std::nullopt;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            // An optional mode word: "line" follows only the guide line.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                // Any word that does not start with "--" is taken as the mode, so `--autoplay -h`
                // is refused as a bad mode and does not print the help.
                const std::string& mode = args[++i];
                if (mode == "line")
                    o.autoplayLine = true;
                else if (mode != "full")
                    return bad(mode);
            }
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            // Parsed into a local, so `o.frames` is set only by a checked value. Being an
            // optional, it tells `--frames 0` from no --frames at all.
            int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, n) || n < 0) return bad(v);
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            // isfinite is needed beside the range test: NaN compares false with everything, so `s
            // < 0` alone would let it through.
            if (!parseDecimal(v, s) || !std::isfinite(s) || s < 0) return bad(v);
            o.seconds = s;
        } else if (a == "--now") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            if (!parseDecimal(v, s) || !std::isfinite(s) || s < 0 || s > 1e12) return bad(v);
            o.now = s;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.seed)) return bad(v);
            // The value alone cannot show whether --seed was given, since `--seed 1` equals the
            // default. The --replay check below needs to know.
            o.seedGiven = true;
        } else if (a == "--until") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            if (!parseDecimal(v, s) || !std::isfinite(s) || s < 0) return bad(v);
            o.until = s;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            // Split at the first 'x': "720x1280" gives 720 and 1280, while "720x1280x2" leaves
            // "1280x2", which is not a whole number and is refused. The npos test has to come
            // first, because npos + 1 wraps to 0 and the second substr would then take the whole
            // text.
            const size_t x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(v.substr(0, x), w) ||
                !parseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
                return bad(v);
            // The casts cannot lose anything, as both values are at most 8192 by now.
            o.windowWidth = int(w);
            o.windowHeight = int(h);
        } else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return std::nullopt;
        } else if (a == "--export-save") {
            if (!value(o.exportSaveFile)) return std::nullopt;
        } else if (a == "--import-save") {
            if (!value(o.importSaveFile)) return std::nullopt;
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(o.language)) return std::nullopt;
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
            error = "unknown option " + quoted(a);
            return std::nullopt;
        }
    }
    if (!o.exportSaveFile.empty() && !o.importSaveFile.empty()) {
        error = "--export-save and --import-save cannot be used together";
        return std::nullopt;
    }
    // These test whether the options were given, not their values, so `--frames 0 --seconds 0` is
    // refused too.
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return std::nullopt;
    }
    if (!o.replayFile.empty()) {
        // The recording brings its own start, options and input.
        const std::pair<bool, const char*> brought[] = {{o.autoplay, "--autoplay"},
                                                        {!o.inputFile.empty(), "--input"},
                                                        {o.seedGiven, "--seed"},
                                                        {o.now.has_value(), "--now"},
                                                        {o.frames.has_value(), "--frames"},
                                                        {o.seconds.has_value(), "--seconds"},
                                                        {!o.recordFile.empty(), "--record"}};
        // The error names the first given option in the table's order, which need not be the first
        // on the command line.
        for (const auto& [given, name] : brought) {
            if (!given) continue;
            error = std::string(name) +
                    " cannot be used with --replay: the recording brings the run's own" +
                    (std::string(name) == "--frames" || std::string(name) == "--seconds"
                         ? " length (--until T stops it earlier)"
                         : " start, options and input");
            return std::nullopt;
        }
    } else if (o.until) {
        error = "--until needs --replay FILE";
        return std::nullopt;
    }
    // The picture is of the last frame, so the run needs an end set by --frames or by a recording;
    // --seconds is not accepted for this.
    if (!o.screenshotFile.empty() && !o.frames && o.replayFile.empty()) {
        error = "--screenshot needs --frames N (or --replay FILE)";
        return std::nullopt;
    }
    if (o.autoplay && !o.inputFile.empty()) {
        error = "--autoplay and --input cannot be used together";
        return std::nullopt;
    }
    // Tested after the --frames rule, so `--screenshot a.png --headless` complains about the
    // missing --frames first.
    if (!o.screenshotFile.empty() && o.headless) {
        error = "--screenshot needs a window; it cannot be used with --headless";
        return std::nullopt;
    }
    return o;
}

namespace {

namespace fs = std::filesystem;

// Creating an entry in a folder takes both write and search permission, hence the two flags. This
// is meant for folders; a plain file is tested for W_OK alone.
bool writable(const fs::path& path) {
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

/// The nearest folder of `path` that exists (the path itself when it does), or an error.
bool nearestExisting(const fs::path& path, fs::path& found, std::string& problem) {
    std::error_code ec;
    // Made absolute so the climb can continue through the parents of the working folder. A
    // relative "a/b" would run out of parents after "a".
    const fs::path whole = fs::absolute(path, ec).lexically_normal();
    fs::path p = whole;
    while (true) {
        // With only /home/user present, /home/user/a/b is tried first, then /home/user/a, and
        // /home/user is the folder found.
        const fs::file_status st = fs::status(p, ec);
        if (fs::exists(st)) {
            if (!fs::is_directory(st)) {
                problem = quoted(p.string()) + " is a file, not a folder";
                return false;
            }
            found = p;
            return true;
        }
        // A missing part, or a file in the middle of the path, just means climbing on; in the
        // second case the climb reaches that file and reports it above. Other errors, such as a
        // folder that may not be searched, end the climb, because they do not tell whether the
        // path exists.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            problem = quoted(p.string()) + ": " + ec.message();
            return false;
        }
        // The root is its own parent, so without this test the loop would never end there.
        if (!p.has_parent_path() || p.parent_path() == p) {
            problem = "no folder of it exists";
            return false;
        }
        p = p.parent_path();
    }
}

/// An output file: not a folder, and the file (if it exists) or the folder that will hold it
/// writable. With `makesFolders`, missing folders on the way are made at write time.
bool checkOutputFile(const std::string& option, const std::string& file, bool makesFolders,
                     std::string& error) {
    auto fail = [&](const std::string& why) {
        error = option + " " + quoted(file) + ": cannot be written (" + why + ")";
        return false;
    };
    // Nothing is opened or created in these checks, so an existing file keeps its content even
    // when a later option is refused.
    const fs::path path(file);
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return fail("it is a folder");
    // A bare name such as "run.json" has an empty parent path, which stands for the working
    // folder.
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // A file that is overwritten in place needs only its own write permission; its folder may be
    // read-only.
    if (fs::exists(st)) {
        if (::access(path.c_str(), W_OK) != 0) return fail("permission denied");
        // The report is written beside its old copy and renamed over it.
        if (makesFolders && !writable(parent))
            return fail("the folder " + quoted(parent.string()) + " is not writable");
        return true;
    }
    fs::path folder;
    std::string problem;
    // `folder` becomes the one that has to take the new entry. For out/a/run.json with only "out"
    // present, that is "out" when folders are made on the way; otherwise the missing "out/a" is an
    // error.
    if (makesFolders) {
        if (!nearestExisting(parent, folder, problem)) return fail(problem);
    } else {
        const fs::file_status ps = fs::status(parent, ec);
        if (!fs::exists(ps)) return fail("no folder " + quoted(parent.string()));
        if (!fs::is_directory(ps)) return fail(quoted(parent.string()) + " is a file");
        folder = parent;
    }
    if (!writable(folder))
        return fail("the folder " + quoted(folder.string()) + " is not writable");
    return true;
}

}  // namespace

// An empty string means the option was not given, as parseOptions() refuses empty values. The save
// folder comes last because creating it is the one step that changes the disk: a problem with
// another path leaves no new folder behind.
bool checkOptionPaths(const Options& o, std::string& error) {
    std::error_code ec;
    if (!o.contentDir.empty()) {
        const fs::file_status st = fs::status(o.contentDir, ec);
        if (!fs::exists(st)) {
            error = "--content " + quoted(o.contentDir) + ": no such folder";
            return false;
        }
        if (!fs::is_directory(st)) {
            error = "--content " + quoted(o.contentDir) + ": it is a file, not a content folder";
            return false;
        }
    }
    for (const auto& [option, file] :
         {std::pair<const char*, const std::string*>{"--input", &o.inputFile},
          {"--replay", &o.replayFile},
          {"--import-save", &o.importSaveFile}}) {
        if (file->empty()) continue;
        const fs::file_status st = fs::status(*file, ec);
        // Opening the file is the real test of whether it can be read. It does not replace the
        // folder test, since opening a folder for reading can succeed on some systems.
        std::ifstream in(*file, std::ios::binary);
        if (!fs::exists(st) || fs::is_directory(st) || !in) {
            error = std::string(option) + " " + quoted(*file) + ": cannot be read (" +
                    (!fs::exists(st)        ? "no such file"
                     : fs::is_directory(st) ? "it is a folder"
                                            : "permission denied") +
                    ")";
            return false;
        }
    }
    // The report is the one output whose missing folders are accepted here; the outputs below need
    // their folder to exist already.
    if (!o.reportFile.empty() && !checkOutputFile("--report", o.reportFile, true, error))
        return false;
    if (!o.traceFile.empty() && !checkOutputFile("--trace", o.traceFile, false, error))
        return false;
    if (!o.recordFile.empty() && !checkOutputFile("--record", o.recordFile, false, error))
        return false;
    if (!o.exportSaveFile.empty() &&
        !checkOutputFile("--export-save", o.exportSaveFile, false, error))
        return false;
    if (!o.screenshotFile.empty() &&
        !checkOutputFile("--screenshot", o.screenshotFile, false, error))
        return false;
    // When --save-dir was not given, nothing is checked or created here for the default folder.
    if (!o.saveDir.empty()) {
        fs::path folder;
        std::string problem;
        if (!nearestExisting(o.saveDir, folder, problem) || !writable(folder)) {
            // nearestExisting() fills `problem` whenever it fails, so an empty one means the
            // folder was found and write permission is what failed.
            if (problem.empty())
                problem = "the folder " + quoted(folder.string()) + " is not writable";
            error = "--save-dir " + quoted(o.saveDir) + ": cannot be created (" + problem + ")";
            return false;
        }
        // Made now, so a folder the system refuses (whatever the permission bits say) is
        // refused here and not at the first save.
        fs::create_directories(o.saveDir, ec);
        // The error code is tested and not the return value, because create_directories also
        // returns false when the folder already exists.
        if (ec) {
            error =
                "--save-dir " + quoted(o.saveDir) + ": cannot be created (" + ec.message() + ")";
            return false;
        }
    }
    return true;
}

}  // namespace app
