// Runs the built game executable with some options and collects its exit code and everything
// it printed (standard output and error together).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

inline CommandResult runDriftwood(const std::string& args) {
    const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood " + args + " 2>&1";
    CommandResult run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
