// A running world for the island's ambient movers: physics, navigation, tweens, interface, a
// headless screen and a scripted pointer, and a content folder of its own for the tests that
// need templates or load a scene from content.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/engine_types.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "frame/frame_types.h"
#include "levels/levels_types.h"
#include "ui/ui_types.h"

namespace ambienttest {

using namespace engine;
namespace fs = std::filesystem;

constexpr float kFrame = 0.02f;

struct AmbientWorld {
    World world;
    HeadlessScreen screen;
    ScriptedInput input;
    Services services;
    PhysicsSystem* physics = nullptr;
    NavigationSystem* nav = nullptr;
    ContentLibrary library;
    fs::path dir;

    AmbientWorld() {
        registerEngineTypes();
        frame::registerTypes();
        levels::registerTypes();
        ::ui::registerTypes();
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("driftwood-levels-test-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(counter++));
        fs::remove_all(dir);
        services.screen = &screen;
        services.input = &input;
        world.setServices(&services);
        nav = world.addSystem<NavigationSystem>(world);
        physics = world.addSystem<PhysicsSystem>();
        world.addSystem<TweenSystem>(world);
        world.addSystem<engine::ui::UiSystem>(world);
        World::setCurrent(&world);
    }
    ~AmbientWorld() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    /// Loads the content folder; returns every problem of loading and validating it.
    std::vector<std::string> problems() {
        std::vector<std::string> found;
        if (library.load(dir, found)) library.validateAll(found);
        return found;
    }
    /// Writes scene "Main" with these objects (a JSON list), loads the folder and the scene.
    void loadScene(const std::string& objects) {
        write("scenes.json", R"({"scenes": ["Main"]})");
        write("scenes/Main.json", R"({"objects": )" + objects + "}");
        std::vector<std::string> found = problems();
        ASSERT_TRUE(found.empty()) << ::testing::PrintToString(found);
        library.attachTo(world);
        ASSERT_TRUE(world.loadSceneNow("Main"));
    }

    /// One frame of `dt` seconds with the pointer down (at `at`) or up.
    void frame(float dt = kFrame, bool pointer = false, Vec2 at = {360, 900}) {
        input.setPointer(pointer, at);
        input.beginFrame();
        world.step(dt);
    }
    void run(float seconds, float dt = kFrame) {
        const int n = int(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt);
    }
};

}  // namespace ambienttest
