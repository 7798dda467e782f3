// driftwood_navbake OUT [CONTENT]: bakes the navigation mesh of every scene of the content
// (the shipped one unless named) into the folder OUT, one file per scene in the format and
// under the key of the save folder's mesh cache. The build runs it, so a first launch reads
// the mesh instead of building it; a mesh made from other content is not read.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/nav/navigation_system.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: driftwood_navbake OUT [CONTENT]\n");
        return 2;
    }
    const fs::path out = argv[1];
    const std::string contentDir = argc == 3 ? argv[2] : app::shippedContentDir();
    app::registerAllTypes();
    engine::ContentLibrary library;
    std::vector<std::string> problems;
    if (!library.load(contentDir, problems) || !library.validateAll(problems)) {
        for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::fprintf(stderr, "driftwood_navbake: the content in %s has problems\n",
                     contentDir.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path scratch = out / "scratch-save";
    int baked = 0;
    for (const std::string& scene : library.sceneList()) {
        // The world as a launch makes it, with a save of its own that is thrown away.
        fs::remove_all(scratch, ec);
        app::HeadlessFrontend frontend;
        engine::Services services;
        frontend.init(services);
        engine::PreferenceStore prefs;
        prefs.open(scratch / "save.json");
        services.prefs = &prefs;
        engine::Random::seed(1);
        auto world = std::make_unique<engine::World>();
        world->setServices(&services);
        app::installEngineSystems(*world);
        auto* nav = world->system<engine::NavigationSystem>();
        nav->bakedDirectory.clear();
        nav->cacheDirectory = out;
        library.attachTo(*world);
        if (!world->loadSceneNow(scene)) {
            std::fprintf(stderr, "driftwood_navbake: the scene %s did not load\n", scene.c_str());
            return 1;
        }
        if (nav->hasMesh()) ++baked;
        world.reset();
        engine::ContentLibrary::setCurrent(nullptr);
    }
    fs::remove_all(scratch, ec);
    std::printf("driftwood_navbake: %d navigation mesh%s in %s\n", baked, baked == 1 ? "" : "es",
                out.string().c_str());
    return 0;
}
