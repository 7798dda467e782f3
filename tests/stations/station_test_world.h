// A running world for the station tests: tweens, the interface system, a preference store, a
// content library with small gift templates, and a player object carrying a stack.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/engine_types.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "frame/frame_types.h"
#include "frame/variables.h"
#include "stack/player_collectable.h"
#include "stations/stations_types.h"
#include "stations/trigger_zones.h"

namespace stationtest {

using namespace engine;
namespace fs = std::filesystem;

// Sets up what a station test runs in, starting from a throwaway content folder. The folder is
// written first, the library loads it, the services and systems are wired to the world, and only
// then is the player created. Tests add stations and variables through the helpers, then move time
// on with frame or run. Variables are owned by the fixture, which hands out plain pointers to
// them.
inline fs::path tempFolder() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return fs::temp_directory_path() / ("driftwood-stations-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + "-" + std::to_string(rd()));
}

inline void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before anyone
    // reads the file.
    std::ofstream(file) << text;
}

/// A content folder with the given extra files (relative path -> text) beside a minimal scene.
struct ContentFolder {
    fs::path dir = tempFolder();
    explicit ContentFolder(const std::vector<std::pair<std::string, std::string>>& files) {
        writeFile(dir / "scenes.json", R"({"scenes": ["Main"]})");
        writeFile(dir / "scenes/Main.json", R"({"objects": []})");
        for (auto& [name, text] : files) writeFile(dir / name, text);
    }
    ~ContentFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct StationWorld {
    // Declared first, so the files exist before the constructor body loads them and are removed
    // after the other members are gone.
    ContentFolder folder{{
        {"templates/Gift.json", R"({"name": "Gift"})"},
        {"templates/CarvedLog.json", R"({"name": "CarvedLog",
            "components": [{"type": "WoodCarting", "originalWood": "Plain", "cartingWood": "Carved"}],
            "children": [{"name": "Plain"}, {"name": "Carved", "active": false}]})"},
    }};
    ContentLibrary library;
    PreferenceStore prefs;
    HeadlessScreen screen;
    ScriptedInput input;
    // Holds plain pointers to the members above, and the world points to it in turn. Members die
    // in reverse order, so the world goes before what it uses.
    Services services;
    World world;
    std::vector<std::unique_ptr<Asset>> assets;
    SceneObject* player = nullptr;
    stack::PlayerCollectable* stack = nullptr;

    StationWorld() {
        engine::registerEngineTypes();
        frame::registerTypes();
        stations::registerTypes();
        std::vector<std::string> problems;
        // The message is built only on failure, and the check for an empty list avoids reading a
        // first problem that was never reported.
        EXPECT_TRUE(library.load(folder.dir, problems)) << (problems.empty() ? "" : problems[0]);
        prefs.open(folder.dir / "save.json");
        services.prefs = &prefs;
        services.screen = &screen;
        services.input = &input;
        world.setServices(&services);
        world.addSystem<TweenSystem>(world);
        world.addSystem<engine::ui::UiSystem>(world);
        World::setCurrent(&world);
        library.attachTo(world);
        player = world.createObject("Player");
        player->setTag("Player");
        stack = player->addComponent<stack::PlayerCollectable>();
        stack->MaxCollectableCount = variable<frame::IntVariable>(10);
    }
    // The body runs before the members are destroyed, so the static pointer is cleared while the
    // library still exists.
    ~StationWorld() { ContentLibrary::setCurrent(nullptr); }

    template <class V, class T>
    V* variable(T value) {
        auto v = std::make_unique<V>();
        v->_defaultValue = value;
        v->Value = value;
        // Taken before the move, which leaves v empty.
        V* raw = v.get();
        assets.push_back(std::move(v));
        return raw;
    }
    const Template* tmpl(const std::string& name) const { return library.findTemplate(name); }

    /// A gift table with the template `name` for every kind.
    frame::GameObjectVariable* giftVariable(const std::string& name = "Gift") {
        auto* v = variable<frame::GameObjectVariable>(frame::GameObjectRef{tmpl(name), {}});
        return v;
    }

    /// A station object with its relay, which reports the player as inside.
    SceneObject* station(const std::string& name, Vec3 at = {}) {
        SceneObject* o = world.createObject(name);
        o->setPosition(at);
        auto* relay = o->addComponent<stations::ObjectTrigger>();
        relay->targetTag = "Player";
        relay->triggeredObject.reset(player);
        return o;
    }

    void frame(float dt = 0.02f) { world.step(dt); }
    void run(float seconds, float dt = 0.02f) {
        // Adding a half rounds to the nearest step count: 0.52 s at 0.02 s gives 26 frames even if
        // the division lands just below 26.
        const int n = int(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt);
    }
};

}  // namespace stationtest
