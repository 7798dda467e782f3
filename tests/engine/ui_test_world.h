// A world with a headless screen, scripted pointer and the UiSystem, plus helpers that build
// interface elements.
#pragma once

#include <gtest/gtest.h>

#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

constexpr float kFrame = 1.0f / 60.0f;

struct UiWorld {
    World world;
    HeadlessScreen screen;
    ScriptedInput input;
    Services services;
    UiSystem* ui = nullptr;

    explicit UiWorld(int width = 720, int height = 1280) {
        screen.w = width;
        screen.h = height;
        services.screen = &screen;
        services.input = &input;
        world.setServices(&services);
        ui = world.addSystem<UiSystem>(world);
    }

    SceneObject* canvas(const char* name = "Canvas", int sortingOrder = 0) {
        SceneObject* o = world.createObject(name);
        o->addComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }

    /// An element with a RectTransform: anchors, pivot, anchored position and size delta.
    static SceneObject* element(SceneObject* parent, const char* name, Vec2 anchorMin,
                                Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
        SceneObject* o = parent->world().createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return o;
    }
    /// A centred box of `size` at `position` from its parent's centre.
    static SceneObject* box(SceneObject* parent, const char* name, Vec2 position, Vec2 size) {
        return element(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }
    static SceneObject* fill(SceneObject* parent, const char* name) {
        return element(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    }

    /// Sets the pointer (screen pixels) and runs one frame.
    void frame(bool down, Vec2 position, float dt = kFrame) {
        input.setPointer(down, position);
        input.beginFrame();
        world.step(dt);
    }
    void idle(float dt = kFrame) { frame(false, input.pointerPosition(), dt); }
    /// Press, optional moves, release.
    void tap(Vec2 at) {
        frame(true, at);
        frame(false, at);
    }
};

inline void expectRect(const render::UiRect& r, float x, float y, float w, float h,
                       float eps = 1e-3f) {
    EXPECT_NEAR(r.x, x, eps) << "x";
    EXPECT_NEAR(r.y, y, eps) << "y";
    EXPECT_NEAR(r.w, w, eps) << "w";
    EXPECT_NEAR(r.h, h, eps) << "h";
}

}  // namespace uitest
