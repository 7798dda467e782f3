// A small world for the boost, reward, world and statistics tests: the idle records made in code,
// a content library holding a reward button and a statistics line template, and interface
// elements built in code. Windows open and close at once (no interface system runs).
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
#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/idle_data.h"
#include "idle/idle_types.h"

namespace extrastest {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

/// A content folder with the two templates the managers instantiate during play.
struct TemplateLibrary {
    fs::path dir;
    engine::ContentLibrary library;

    TemplateLibrary() {
        engine::registerEngineTypes();
        idle::registerTypes();
        static std::atomic<int> counter{0};
        std::random_device rd;
        dir = fs::temp_directory_path() / ("driftwood-extras-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++) + "-" + std::to_string(rd()));
        fs::create_directories(dir / "templates");
        std::ofstream(dir / "scenes.json") << R"({"scenes": []})";
        // The button sits on a child, as a decorated reward button may have it.
        std::ofstream(dir / "templates" / "RewardButton.json") << R"({
            "name": "RewardButton", "components": [{"type": "RectTransform"}],
            "children": [{"name": "Face", "components": [{"type": "Button"}]}]})";
        std::ofstream(dir / "templates" / "StatLine.json") << R"({
            "name": "StatLine",
            "components": [{"type": "RectTransform"},
                           {"type": "PrefabElements", "texts": ["Title#Text", "Value#Text"],
                            "icon": "Icon#Image"}],
            "children": [{"name": "Title", "components": [{"type": "Text"}]},
                         {"name": "Value", "components": [{"type": "Text"}]},
                         {"name": "Icon",
                          "components": [{"type": "Image", "sprite": "icon_coin"}]}]})";
        std::vector<std::string> problems;
        EXPECT_TRUE(library.load(dir, problems)) << (problems.empty() ? "" : problems.front());
        engine::ContentLibrary::setCurrent(&library);
    }
    ~TemplateLibrary() {
        engine::ContentLibrary::setCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const engine::Template* get(const char* name) const { return library.findTemplate(name); }
};

/// The trace kept in memory for one test.
struct TraceCapture {
    TraceCapture() { engine::Trace::get().openInMemory(); }
    ~TraceCapture() { engine::Trace::get().close(); }
    std::vector<nlohmann::json> named(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : engine::Trace::get().events())
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
};

struct IdleWorld {
    TemplateLibrary templates;
    engine::World world;
    frame::RD_IdleData idle;
    frame::RewardData rewards;
    frame::BoostData boost;

    IdleWorld() { world.beginBuild(); }

    /// Ends the build (awake, enable) and runs one frame so that everything has started.
    void begin() {
        world.endBuild();
        world.step(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    engine::SceneObject* object(const char* name, engine::SceneObject* parent = nullptr) {
        return world.createObject(name, parent);
    }
    engine::ui::Text* label(const char* name, engine::SceneObject* parent = nullptr) {
        return object(name, parent)->addComponent<engine::ui::Text>();
    }
    engine::ui::Button* button(const char* name, engine::SceneObject* parent = nullptr) {
        return object(name, parent)->addComponent<engine::ui::Button>();
    }
    /// A window that starts closed, as the game's windows do.
    engine::ui::Window* window(const char* name) {
        engine::SceneObject* o = object(name);
        auto* w = o->addComponent<engine::ui::Window>();
        w->Close();
        return w;
    }
};

}  // namespace extrastest
