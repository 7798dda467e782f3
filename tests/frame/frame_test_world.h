// A world with a preference store in a temporary folder, a scene builder that runs code, and a
// fresh launch state, for the game frame's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"
#include "tests/support/temp_dir.h"

namespace frametest {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

using TempDir = testsupport::TempDir;

/// One launch of the game: a world with services and a store opened on `saveFile`. Scenes are
/// built by the functions in `scenes`.
struct Launch {
    engine::PreferenceStore prefs;
    engine::Services services;
    std::map<std::string, std::function<void(engine::World&)>> scenes;
    engine::World world;

    explicit Launch(const fs::path& saveFile) {
        frame::LaunchState::BeginNewLaunch();
        prefs.open(saveFile);
        services.prefs = &prefs;
        world.setServices(&services);
        world.setSceneBuilder(
            [this](const std::string& name) -> std::function<void(engine::World&)> {
                auto it = scenes.find(name);
                if (it == scenes.end()) return {};
                return it->second;
            });
    }
    /// Runs `n` frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    /// The quit path of the application: quit notice, tear-down, save.
    void quit() {
        world.applicationQuit();
        prefs.save();
    }
};

}  // namespace frametest
