// Launches of the game's interface over one save file, for tests that follow the saved state
// from one run to the next (the guide's "Tutorial" key, the hint after it).
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"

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

}  // namespace uitest
