// Shared pieces of the fuzz targets: a private scratch folder, quiet logs and console.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

#include "engine/core/log.h"

namespace fuzz {

/// A folder of this process's own, "driftwood-fuzz-<pid>", under $DRIFTWOOD_FUZZ_SCRATCH
/// (tools/fuzz.sh sets it), else in memory (/dev/shm) where there is one, so syncs cost nothing.
/// libFuzzer ends without running exit handlers, so each target removes the folders of earlier
/// targets that are no longer running instead.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        std::string base = "/tmp";
        if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        if (const char* s = std::getenv("DRIFTWOOD_FUZZ_SCRATCH"); s && *s) base = s;
        const std::string prefix = "driftwood-fuzz-";
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (::kill(pid_t(std::stol(pid)), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), ec);
        }
        const fs::path made = fs::path(base) / (prefix + std::to_string(::getpid()));
        fs::remove_all(made, ec);
        fs::create_directories(made);
        return made;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort();
}

/// Drops everything written to it.
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

/// Log lines and std::cout are not echoed while fuzzing (they are the game's normal output for
/// bad input, and printing them would slow every run).
inline void quiet() {
    static NullBuffer sink;
    engine::log::setEcho(false);
    std::cout.rdbuf(&sink);
}

}  // namespace fuzz
