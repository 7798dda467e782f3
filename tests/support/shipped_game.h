// The shipped game run inside the test's own process: a headless screen of the reference size
// (720x1280), a scripted finger, recorded vibration and links, the desktop's rewarded-video
// overlay, and a save in a temporary folder of its own. Tests of whole screens build on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/frontend.h"
#include "app/game_app.h"
#include "app/game_types.h"
#include "app/host/standin_host.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "frame/launch_state.h"

namespace testsupport {

/// A player past the guide with money and two rewards waiting, and no idle income (a multiplier
/// of 0), so that the balance moves only by taps.
inline nlohmann::json returningPlayerSave() {
    return {
        {"format", "driftwood-prefs"},
        {"version", 1},
        {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}, {"worldLevel", 0}, {"randomRewardCount", 2}}},
        {"floats", {{"money", 5000.0}, {"farmValue", 0.0}, {"gameSpeed", 0.0}}}};
}

class ShippedGame {
  public:
    std::filesystem::path dir;
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::RecordingVibration vibration;
    engine::RecordingLinks links;
    app::StandinHost host{app::StandinHost::Mode::Overlay};
    engine::HeadlessAds ads;
    engine::Services services;
    engine::PreferenceStore prefs;
    engine::ContentLibrary content;
    std::unique_ptr<engine::World> world;

    /// A new launch of the game whose save folder is named after `name`; `save` (when not null)
    /// is the save it starts from. The world is made by `newWorld()`.
    explicit ShippedGame(const std::string& name, const nlohmann::json& save = nullptr,
                         const std::filesystem::path& contentDir = app::shippedContentDir()) {
        static std::atomic<int> counter{0};
        dir = std::filesystem::temp_directory_path() /
              ("driftwood-" + name + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (!save.is_null()) std::ofstream(dir / "save.json") << save.dump();
        frame::LaunchState::BeginNewLaunch();  // each game is a launch of its own
        app::registerAllTypes();
        std::vector<std::string> problems;
        EXPECT_TRUE(content.load(contentDir, problems)) << testing::PrintToString(problems);
        screen.w = 720;
        screen.h = 1280;
        app::provideServices(services, screen, input, vibration, links, host, ads,
                             engine::RuntimePlatform::Headless);
        prefs.open(dir / "save.json");
        services.prefs = &prefs;
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;
    virtual ~ShippedGame() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// A fresh world on the game's services, with the engine systems and the content attached.
    void newWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        world->setServices(&services);
        app::installEngineSystems(*world);
        content.attachTo(*world);
    }
    engine::ui::UiSystem& ui() { return *world->system<engine::ui::UiSystem>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input.beginFrame();
            world->step(1.0f / 60.0f);
        }
    }
};

}  // namespace testsupport
