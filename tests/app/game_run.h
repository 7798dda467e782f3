// Runs the real game executable headless in a folder of its own and reads back what it left:
// the report, the trace, the save and the log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace gamerun {

namespace fs = std::filesystem;

struct GameRun {
    fs::path dir;
    int exitCode = -1;
    nlohmann::json report;
    std::vector<nlohmann::json> trace;
    nlohmann::json save;
    std::string log;
    std::string summary;

    /// Trace events named `ev`, in order.
    std::vector<nlohmann::json> events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : trace)
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
};

inline fs::path runFolder(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("driftwood-" + name + "-" + std::to_string(::getpid()));
    return dir;
}

/// Runs `driftwood --headless <args>` with --report, --trace and --save-dir in the run's
/// folder; `script` (when not empty) becomes the --input file. `fresh` clears the folder
/// (a second run over the same folder keeps the save).
inline GameRun run(const std::string& name, const std::string& args, const std::string& script = "",
                   bool fresh = true) {
    GameRun r;
    r.dir = runFolder(name);
    if (fresh) fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood --headless " + args;
    if (!script.empty()) {
        std::ofstream(r.dir / "input.json") << script;
        cmd += " --input " + (r.dir / "input.json").string();
    }
    const fs::path report = r.dir / "report.json", trace = r.dir / "trace.jsonl",
                   log = r.dir / "log.txt";
    fs::remove(report);
    fs::remove(trace);
    cmd += " --report " + report.string() + " --trace " + trace.string() + " --save-dir " +
           (r.dir / "save").string() + " > " + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::ifstream in(report); in) r.report = nlohmann::json::parse(in, nullptr, false);
    if (std::ifstream in(trace); in)
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    if (std::ifstream in(r.dir / "save" / "driftwood-save.json"); in)
        r.save = nlohmann::json::parse(in, nullptr, false);
    std::ifstream lines(log);
    std::stringstream all;
    all << lines.rdbuf();
    r.log = all.str();
    std::istringstream split(r.log);
    for (std::string line; std::getline(split, line);)
        if (line.rfind("driftwood: frames=", 0) == 0) r.summary = line;
    return r;
}

}  // namespace gamerun
