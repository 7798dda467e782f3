// Launches of the game's interface over one save file, for tests that follow the saved state
// from one run to the next (the guide's "Tutorial" key, the hint after it), and a guide line.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"
#include "ui/tutorial_line_manager.h"

namespace uitest {

/// A save file of its own in the temporary folder, removed at the end of the test.
struct Save {
    std::filesystem::path file;
    explicit Save(const std::string& prefix) {
        static std::atomic<int> counter{0};
        file = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(std::random_device{}()) + ".json");
    }
    ~Save() {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
};

/// One launch of the game over a save file.
struct Launch {
    engine::PreferenceStore prefs;
    engine::Services services;
    engine::World world;
    explicit Launch(const std::filesystem::path& file) {
        frame::LaunchState::BeginNewLaunch();
        prefs.open(file);
        services.prefs = &prefs;
        world.setServices(&services);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60.0f);
    }
};

/// A guide line with its player and targets at the given places.
struct Guide {
    ui::TutorialLineManager* manager = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::SceneObject* player = nullptr;
    std::vector<engine::SceneObject*> targets;

    Guide(engine::World& world, std::vector<engine::Vec3> at) {
        ui::TutorialLineManager::_instance.reset();
        player = world.createObject("Player");
        line = world.createObject("GuideLine")->addComponent<engine::LineRenderer>();
        manager = world.createObject("Guide")->addComponent<ui::TutorialLineManager>();
        manager->line = line;
        manager->player = player;
        for (size_t i = 0; i < at.size(); ++i) {
            targets.push_back(world.createObject("Target" + std::to_string(i)));
            targets.back()->setPosition(at[i]);
            manager->tutorialPoint.emplace_back(targets.back());
        }
    }
};

}  // namespace uitest
