// The preference file reader: the input is the save file found at start. A file that is read
// must save and read back to the same entries; one that is refused is moved aside, never lost.
#include <cstdlib>
#include <cstring>

#include "engine/core/prefs.h"
#include "fuzz/fuzz_common.h"

namespace fs = std::filesystem;

namespace {

bool sameEntries(const engine::PreferenceStore& a, const engine::PreferenceStore& b) {
    if (a.entries().size() != b.entries().size()) return false;
    auto i = a.entries().begin();
    for (auto j = b.entries().begin(); j != b.entries().end(); ++i, ++j) {
        if (i->first != j->first || i->second.index() != j->second.index()) return false;
        if (const int32_t* n = std::get_if<int32_t>(&i->second)) {
            if (*n != std::get<int32_t>(j->second)) return false;
        } else if (const double* d = std::get_if<double>(&i->second)) {
            if (*d != std::get<double>(j->second)) return false;
        } else {
            const float x = std::get<float>(i->second), y = std::get<float>(j->second);
            if (std::memcmp(&x, &y, sizeof x) != 0 && !(x != x && y != y)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = fuzz::scratchDir() / "save";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "driftwood-save.json";
    fuzz::writeFile(file, data, size);

    engine::PreferenceStore store;
    store.open(file);
    if (!fs::exists(file)) {
        // Refused: the bad file is kept beside, byte for byte, and the store is empty.
        if (!store.entries().empty() || !fs::exists(dir / "driftwood-save.json.corrupt-1") ||
            fs::file_size(dir / "driftwood-save.json.corrupt-1") != size)
            std::abort();
        return 0;
    }
    // Read: saving writes everything back, and the saved file reads as the same entries.
    if (!store.save(/*force=*/true)) std::abort();
    engine::PreferenceStore again;
    again.open(file);
    if (!fs::exists(file) || !sameEntries(store, again)) std::abort();
    return 0;
}
