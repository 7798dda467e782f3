// The content loader, with every engine and game type registered as in the game. The input is
// one file of a content folder (DRIFTWOOD_FUZZ_CONTENT_KIND: a scene, a template or an asset
// file) beside the shipped assets (and, for scenes and templates, the shipped templates); the
// folder is loaded and validated as `driftwood --check-content` does.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/content/library.h"
#include "fuzz/fuzz_common.h"

namespace fs = std::filesystem;

namespace {

const std::string kKind = DRIFTWOOD_FUZZ_CONTENT_KIND;

fs::path inputFile(const fs::path& root) {
    if (kKind == "scene") return root / "scenes" / "Fuzz.json";
    if (kKind == "template") return root / "templates" / "fuzz" / "Fuzz.json";
    return root / "assets" / "fuzz" / "fuzz.json";
}

void writeText(const fs::path& file, const std::string& text) {
    fuzz::writeFile(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

fs::path makeContent() {
    const fs::path shipped = app::shippedContentDir();
    const fs::path root = fuzz::scratchDir() / "content";
    fs::create_directories(root / "scenes");
    fs::copy(shipped / "assets", root / "assets", fs::copy_options::recursive);
    if (kKind != "asset")
        fs::copy(shipped / "templates", root / "templates", fs::copy_options::recursive);
    writeText(root / "scenes.json",
              kKind == "scene" ? R"({"scenes": ["Fuzz"]})" : R"({"scenes": []})");
    fs::create_directories(inputFile(root).parent_path());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    app::registerAllTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = makeContent();
    fuzz::writeFile(inputFile(root), data, size);
    engine::ContentLibrary content;
    std::vector<std::string> problems;
    const bool loaded = content.load(root, problems);
    const bool valid = loaded && content.validateAll(problems);
    // Every refusal names its problem; sound content reports none.
    if (valid != problems.empty()) std::abort();
    if (!loaded && (!content.assets().empty() || !content.sceneList().empty())) std::abort();
    return 0;
}
