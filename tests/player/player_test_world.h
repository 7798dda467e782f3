// A running world for the player and camera tests: physics, tweens, the interface system, a
// headless screen and a scripted pointer, plus small builders for variable assets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "frame/variables.h"

namespace playertest {

using namespace engine;

struct TestWorld {
    World world;
    HeadlessScreen screen;
    ScriptedInput input;
    Services services;
    PhysicsSystem* physics = nullptr;
    std::vector<std::unique_ptr<Asset>> assets;

    TestWorld() {
        services.screen = &screen;
        services.input = &input;
        world.setServices(&services);
        physics = world.addSystem<PhysicsSystem>();
        world.addSystem<TweenSystem>(world);
        world.addSystem<engine::ui::UiSystem>(world);
        World::setCurrent(&world);
    }

    template <class V, class T>
    V* variable(T value) {
        auto v = std::make_unique<V>();
        v->_defaultValue = value;
        v->Value = value;
        V* raw = v.get();
        assets.push_back(std::move(v));
        return raw;
    }
    frame::FloatVariable* number(float value) { return variable<frame::FloatVariable>(value); }

    /// One frame of `dt` seconds with the pointer down or up.
    void frame(float dt, bool pointer = false) {
        input.setPointer(pointer);
        input.beginFrame();
        world.step(dt);
    }
    /// Frames of `dt` until `seconds` have passed.
    void run(float seconds, float dt = 0.02f, bool pointer = false) {
        const int n = int(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt, pointer);
    }
};

/// Heading in degrees from +Z toward +X, in -180..180.
inline float yawOf(const SceneObject* o) {
    const Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

}  // namespace playertest
