// The content loader, with every engine and game type registered as in the game. The input is
// one file of a content folder (DRIFTWOOD_FUZZ_CONTENT_KIND: a scene, a template or an asset
// file); the folder is loaded and validated exactly as `driftwood --check-content` does. Content
// that passes is then played for a few frames as the headless game plays it: a scene is loaded,
// a template is made during play.
//
// Beside the input the folder holds the shipped asset files and templates that the input names
// (directly or through each other), so references resolve as in the game; the ones it does not
// name are left out only to keep each run fast (the shipped ones are sound on their own).
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "fuzz/fuzz_common.h"

namespace fs = std::filesystem;

namespace {

const std::string kKind = DRIFTWOOD_FUZZ_CONTENT_KIND;

struct ShippedFile {
    fs::path relative;  // under the content folder
    std::string key;    // how other files name it
    std::string text;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string withoutExtension(fs::path p) {
    p.replace_extension();
    return p.generic_string();
}

struct Shipped {
    fs::path copy;  // the shipped files, copied once into the scratch folder
    std::vector<ShippedFile> files;

    Shipped() {
        const fs::path shipped = app::shippedContentDir();
        copy = fuzz::scratchDir() / "shipped";
        fs::create_directories(copy);
        const char* kinds[] = {"assets", "templates"};
        for (const char* kind : kinds) {
            if (kind == std::string("templates") && kKind == "asset") continue;
            fs::copy(shipped / kind, copy / kind, fs::copy_options::recursive);
            for (auto& entry : fs::recursive_directory_iterator(shipped / kind)) {
                if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
                const std::string name =
                    withoutExtension(fs::relative(entry.path(), shipped / kind));
                // Templates are named whole; an asset id is "<file path>/<name>".
                const std::string key =
                    kind == std::string("templates") ? "\"" + name + "\"" : "\"" + name + "/";
                files.push_back({fs::path(kind) / fs::relative(entry.path(), shipped / kind), key,
                                 readText(entry.path())});
            }
        }
    }

    /// The shipped files that `text` names, and the ones those name, and so on.
    std::vector<const ShippedFile*> namedBy(const std::string& text) const {
        std::vector<const ShippedFile*> found;
        std::vector<const std::string*> toScan{&text};
        std::set<size_t> taken;
        while (!toScan.empty()) {
            const std::string* t = toScan.back();
            toScan.pop_back();
            for (size_t i = 0; i < files.size(); ++i) {
                if (taken.count(i) || t->find(files[i].key) == std::string::npos) continue;
                taken.insert(i);
                found.push_back(&files[i]);
                toScan.push_back(&files[i].text);
            }
        }
        return found;
    }
};

fs::path inputFile(const fs::path& root) {
    if (kKind == "scene") return root / "scenes" / "Fuzz.json";
    if (kKind == "template") return root / "templates" / "fuzz" / "Fuzz.json";
    return root / "assets" / "fuzz" / "fuzz.json";
}

void writeText(const fs::path& file, const std::string& text) {
    fuzz::writeFile(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What the game does with content it accepts, on a fresh save each time.
void play(engine::ContentLibrary& content) {
    const fs::path saveDir = fuzz::scratchDir() / "save";
    std::error_code ec;
    fs::remove_all(saveDir, ec);
    app::HeadlessFrontend frontend;
    engine::Services services;
    frontend.init(services);
    engine::PreferenceStore prefs;
    prefs.open(saveDir / "driftwood-save.json");
    services.prefs = &prefs;
    engine::Random::seed(1);
    {
        engine::World world;
        world.setServices(&services);
        app::installEngineSystems(world);
        content.attachTo(world);
        if (kKind == "scene") {
            if (!world.loadSceneNow("Fuzz")) std::abort();  // validated, so it builds
        } else if (const engine::Template* t = content.findTemplate("fuzz/Fuzz")) {
            if (!content.instantiate(world, *t)) std::abort();
        }
        for (int frame = 0; frame < 10; ++frame) {
            float seconds = 0;
            frontend.beginFrame(world, seconds);
            world.step(seconds);
            frontend.endFrame(world);
        }
        world.applicationQuit();
        prefs.save();
    }
    frontend.shutdown();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    app::registerAllTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Shipped shipped;
    const fs::path root = fuzz::scratchDir() / "content";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "scenes");
    fs::create_directories(inputFile(root).parent_path());
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const ShippedFile* f : shipped.namedBy(text)) {
        fs::create_directories((root / f->relative).parent_path());
        fs::create_hard_link(shipped.copy / f->relative, root / f->relative);
    }
    writeText(root / "scenes.json",
              kKind == "scene" ? R"({"scenes": ["Fuzz"]})" : R"({"scenes": []})");
    writeText(inputFile(root), text);

    engine::ContentLibrary content;
    std::vector<std::string> problems;
    const bool loaded = content.load(root, problems);
    const bool valid = loaded && content.validateAll(problems);
    // Every refusal names its problem; sound content reports none; nothing is half-loaded.
    if (valid != problems.empty()) std::abort();
    if (!loaded && (!content.assets().empty() || !content.sceneList().empty())) std::abort();
    if (valid && kKind != "asset") play(content);
    return 0;
}
