// Shared pieces of the fuzz targets: a private scratch folder, quiet logs and console.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

#include "engine/core/log.h"

namespace fuzz {

/// A folder of this process's own, removed at exit. In memory (/dev/shm) where there is one,
/// so syncs cost nothing.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::string base = "/tmp";
        if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string pattern = base + "/driftwood-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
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
