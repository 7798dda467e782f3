// The benchmarks' smoke run: with DRIFTWOOD_BENCH_SMOKE set, a benchmark with a fixed number of
// iterations runs only a few, so that every benchmark's set-up and scenario is run (and a
// scenario that no longer finishes is reported) in seconds rather than minutes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace bench {

inline bool smokeRun() {
    static const bool smoke = std::getenv("DRIFTWOOD_BENCH_SMOKE") != nullptr;
    return smoke;
}

/// `n`, or a few in the smoke run.
inline int64_t iterations(int64_t n) {
    return smokeRun() ? std::min<int64_t>(n, 3) : n;
}

}  // namespace bench
