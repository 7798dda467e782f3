// The command-line parser: the input is argv, one argument per line (or NUL-separated).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\0' || c == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(current);

    std::string error;
    const std::optional<app::Options> options = app::parseOptions(args, error);
    // Either options or a reason, never neither; what is accepted is usable as it stands.
    if (!options) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (options->frames && *options->frames < 0) std::abort();
    if (options->seconds && !(std::isfinite(*options->seconds) && *options->seconds >= 0))
        std::abort();
    if (options->frames && options->seconds) std::abort();
    return 0;
}
