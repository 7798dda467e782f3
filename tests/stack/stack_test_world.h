// A running world for the carried-stack tests: tweens, a content library holding the carried
// item templates, the market with its seven counters, a preference store in a temporary folder,
// and a player with its stack node and PlayerCollectable.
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
#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "frame/frame_types.h"
#include "frame/variables.h"
#include "idle/arcade_manager.h"
#include "stack/player_collectable.h"
#include "stack/stack_types.h"
#include "tests/support/temp_dir.h"

namespace stacktest {

using namespace engine;
namespace fs = std::filesystem;
using frame::ResourceType;
using stack::PlayerCollectable;

// A step that divides the transfers' waits exactly, so each wait ends on its due frame.
constexpr float kDt = 0.0125f;

using TempDir = testsupport::TempDir;

// Runs at the start of each StackWorld constructor, before components are added or templates
// loaded.
inline void registerTypesOnce() {
    engine::registerEngineTypes();
    frame::registerTypes();
    stack::registerTypes();
}

/// The trace kept in memory for one test.
struct TraceScope {
    // The trace is global, so its scope is tied to this object. Declare it after the world to
    // record just what the test does from that point on.
    TraceScope() { Trace::get().openInMemory(); }
    ~TraceScope() { Trace::get().close(); }
    /// The events named `ev`, oldest first.
    std::vector<nlohmann::json> named(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        // An event without an "ev" key yields the empty default and is passed over instead of
        // throwing.
        for (const auto& e : Trace::get().events())
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
};

// Members are destroyed in reverse order of declaration; dir comes first, so the folder outlives
// the preference store that keeps its file there.
struct StackWorld {
    TempDir dir;
    World world;
    Services services;
    PreferenceStore prefs;
    ContentLibrary library;
    std::vector<std::unique_ptr<Asset>> assets;
    idle::ArcadeData data;
    idle::ArcadeManager* market = nullptr;
    SceneObject* player = nullptr;
    SceneObject* stackParent = nullptr;
    PlayerCollectable* stack = nullptr;
    frame::IntVariable* capacity = nullptr;
    const Template* finalTemplate = nullptr;

    explicit StackWorld(int32_t maxCount = 20) {
        registerTypesOnce();
        prefs.open(dir.path / "save.json");
        services.prefs = &prefs;
        world.setServices(&services);
        world.addSystem<TweenSystem>(world);
        // The current world and library are global, so one StackWorld should be alive at a time;
        // the destructor clears both.
        World::setCurrent(&world);

        // This folder lives only until the constructor ends, so the library has to take what it
        // needs from it during load().
        const TempDir content;
        content.write("scenes.json", R"({"scenes": []})");
        // Templates are looked up by file name ("item", "final"), while "name" is what their
        // objects are called, as in "Finished".
        content.write("templates/item.json", R"({"name": "Item"})");
        content.write("templates/final.json", R"({"name": "Finished"})");
        std::vector<std::string> problems;
        // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
        // failed load is reported and construction goes on.
        EXPECT_TRUE(library.load(content.path, problems)) << ::testing::PrintToString(problems);
        ContentLibrary::setCurrent(&library);
        finalTemplate = library.findTemplate("final");

        for (auto& c : data.CurrentResources) c = variable<frame::IntVariable>(0);
        market = world.createObject("ArcadeManager")->addComponent<idle::ArcadeManager>();
        market->ArcadeData = &data;

        player = world.createObject("Player");
        player->setTag("Player");
        player->setPosition({3, 0, 4});
        stackParent = world.createObject("StackParent", player);
        stackParent->setLocalPosition({0, 1, -0.5f});
        stack = player->addComponent<PlayerCollectable>();
        // One entry per kind must exist before use, because list() indexes without a check.
        stack->CollectedList.resize(frame::kResourceKindCount);
        stack->StackParent = stackParent;
        stack->collectMoveDuration = variable<frame::FloatVariable>(0.2f);
        stack->CollectedItemsOffset = variable<frame::FloatVariable>(0.32f);
        capacity = variable<frame::IntVariable>(maxCount);
        stack->MaxCollectableCount = capacity;
        const Template* item = library.findTemplate("item");
        for (size_t k = 0; k < stack->ResourcePrefabs.size(); ++k) {
            auto* v = variable<frame::GameObjectVariable>(frame::GameObjectRef{item, {}});
            stack->ResourcePrefabs[k] = v;
            // The stack and the market share the same variable for each kind, so a change made
            // through one is seen at once by the other. Separate variables would let the counters
            // drift apart.
            stack->CurrentCollectedCounts[k] = data.CurrentResources[k];
        }
    }
    ~StackWorld() {
        ContentLibrary::setCurrent(nullptr);
        World::setCurrent(nullptr);
    }

    // Creates a variable whose default and current value agree. The assets vector owns it; growing
    // the vector moves only the unique_ptr, so the returned pointer stays valid as long as the
    // world does.
    template <class V, class T>
    V* variable(T value) {
        auto v = std::make_unique<V>();
        v->_defaultValue = value;
        v->Value = value;
        V* raw = v.get();
        assets.push_back(std::move(v));
        return raw;
    }

    int32_t counter(ResourceType kind) const { return market->Counter(frame::kindIndex(kind)); }
    // Returns the live list, so a test can remove entries through it.
    std::vector<Ref<SceneObject>>& list(ResourceType kind) {
        return stack->CollectedList[size_t(frame::kindIndex(kind))].objects;
    }

    void frame(float dt = kDt) { world.step(dt); }
    void run(float seconds, float dt = kDt) {
        // Rounds to the nearest whole step, so float error cannot lose a frame: 0.3 s gives 24
        // steps, and 0.12 s (9.6 steps) gives 10.
        const int n = int(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt);
    }
    /// Picks up `n` items of a kind and lets every flight land.
    void carry(ResourceType kind, int n) {
        for (int i = 0; i < n; ++i) stack->Collect({0, 0, 0}, kind);
        run(0.3f);
    }
};

}  // namespace stacktest
