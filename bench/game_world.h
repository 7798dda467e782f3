// The game as `app::runGame` builds it, headless, for the whole-frame benchmarks: the engine
// systems, the game's types, a content folder (the shipped one unless told otherwise) and a
// headless set of platform services, with a save in a folder of its own.
#pragma once

#include <unistd.h>

#include <cstdint>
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
#include "engine/engine_types.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

uint64_t benchAllocationCount();

namespace bench {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

/// Counts the scene objects deleted, so a frame that made or destroyed one can be told apart.
class DestroyCounter : public engine::WorldSystem {
  public:
    void onObjectDestroyed(engine::SceneObject&) override { ++destroyed; }
    uint64_t destroyed = 0;
};

struct GameWorld {
    engine::ContentLibrary library;
    app::HeadlessFrontend frontend;
    engine::Services services;
    engine::PreferenceStore prefs;
    fs::path saveDir;
    std::unique_ptr<engine::World> world;
    DestroyCounter* destroyed = nullptr;
    bool ok = false;

    explicit GameWorld(const char* tag, const std::string& contentDir = app::shippedContentDir()) {
        app::registerAllTypes();
        std::vector<std::string> problems;
        if (!library.load(contentDir, problems) || !library.validateAll(problems)) {
            for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
            return;
        }
        frontend.init(services);
        saveDir = fs::temp_directory_path() /
                  ("driftwood-bench-" + std::string(tag) + "-" + std::to_string(::getpid()));
        fs::remove_all(saveDir);
        prefs.open(saveDir / "driftwood-save.json");
        services.prefs = &prefs;
        engine::Random::seed(1);
        world = std::make_unique<engine::World>();
        world->setServices(&services);
        app::installEngineSystems(*world);
        destroyed = world->addSystem<DestroyCounter>();
        library.attachTo(*world);
        ok = true;
    }
    ~GameWorld() {
        world.reset();
        engine::ContentLibrary::setCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(saveDir, ec);
    }
    /// One frame as the headless front end runs it (the demo player, if any, steers first).
    void frame() {
        float seconds = kFrame;
        frontend.beginFrame(*world, seconds);
        world->step(seconds);
        frontend.endFrame(*world);
    }
};

/// The objects of the world and which of them are active, folded into a few numbers.
struct ActiveSet {
    size_t objects = 0;
    size_t active = 0;
    uintptr_t activeSum = 0;
    bool operator==(const ActiveSet&) const = default;
};

inline void foldActive(const engine::SceneObject* o, ActiveSet& set) {
    if (o->activeInHierarchy()) {
        ++set.active;
        set.activeSum += reinterpret_cast<uintptr_t>(o);
    }
    for (const engine::SceneObject* child : o->children()) foldActive(child, set);
}

inline ActiveSet activeSet(const engine::World& world) {
    ActiveSet set;
    set.objects = world.objectCount();
    for (const engine::SceneObject* root : world.roots()) foldActive(root, set);
    return set;
}

template <class T>
void componentsOf(engine::World& world, std::vector<T*>& out) {
    for (engine::SceneObject* root : world.roots()) root->getComponentsInChildren<T>(out, true);
}

/// Runs `frame` once and tells whether the frame was quiet (no scene object made, destroyed,
/// shown or hidden) and how many heap allocations it made.
template <class F>
bool quietFrame(GameWorld& game, F&& frame, uint64_t& allocations) {
    const ActiveSet before = activeSet(*game.world);
    const uint64_t destroyedBefore = game.destroyed->destroyed;
    const uint64_t allocationsBefore = benchAllocationCount();
    frame();
    allocations = benchAllocationCount() - allocationsBefore;
    return game.destroyed->destroyed == destroyedBefore && activeSet(*game.world) == before;
}

}  // namespace bench
