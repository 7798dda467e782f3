// A world for the interface shell's tests: headless services (screen, pointer, links,
// vibration), the audio and interface systems, scenes built by code, and a 1/60 s frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace shelltest {

constexpr float kFrame = 1.0f / 60.0f;

struct ShellWorld {
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::RecordingLinks links;
    engine::RecordingVibration vibration;
    engine::Services services;
    std::map<std::string, std::function<void(engine::World&)>> scenes;
    engine::World world;
    engine::AudioSystem* audio = nullptr;

    ShellWorld() {
        services.screen = &screen;
        services.input = &input;
        services.links = &links;
        services.vibration = &vibration;
        world.setServices(&services);
        audio = world.addSystem<engine::AudioSystem>(world);
        world.addSystem<engine::ui::UiSystem>(world);
        world.setSceneBuilder(
            [this](const std::string& name) -> std::function<void(engine::World&)> {
                auto it = scenes.find(name);
                if (it == scenes.end()) return {};
                return it->second;
            });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input.beginFrame();
            world.step(kFrame);
        }
    }
    /// Runs frames until the game clock has passed `seconds`.
    void runUntil(double seconds) {
        while (world.time().time < seconds) frames(1);
    }
};

}  // namespace shelltest
