// The idle HUD's per-frame cost: income on the frame counter with the balance label, a
// countdown text and progress fills written every frame, laid out by the interface system.
// Warm frames must allocate nothing.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>

#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "frame/idle_data.h"
#include "idle/idle_manager.h"
#include "ui/window_manager.h"

uint64_t benchAllocationCount();

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// What a running boost shows each frame: its countdown text and its fills.
class HudTicker : public engine::Component {
  public:
    engine::ui::Text* countdown = nullptr;
    engine::ui::Image* fills[3] = {};
    float remaining = 600.0f;
    void update() override {
        remaining -= 0.01f;
        if (remaining < 0) remaining = 600.0f;
        const int minutes = int(remaining / 60.0f);
        const int millis = int((remaining - float(minutes) * 60.0f) * 1000.0f);
        char buffer[16];
        char* p = std::to_chars(buffer, buffer + 4, minutes).ptr;
        *p++ = ':';
        p = std::to_chars(p, buffer + sizeof buffer, millis).ptr;
        countdown->setText(std::string_view(buffer, size_t(p - buffer)));
        for (auto* fill : fills) fill->setFillAmount(remaining / 600.0f);
    }
};

engine::SceneObject* element(engine::World& world, engine::SceneObject* parent, const char* name,
                             engine::Vec2 position, engine::Vec2 size) {
    engine::SceneObject* o = world.createObject(name, parent);
    auto* rt = o->addComponent<engine::ui::RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

void BM_IdleHudFrame(benchmark::State& state) {
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::Services services;
    services.screen = &screen;
    services.input = &input;
    engine::World world;
    world.setServices(&services);
    world.addSystem<engine::TweenSystem>(world);
    world.addSystem<engine::ui::UiSystem>(world);

    frame::RD_IdleData data;
    data.gameLoaded = true;
    data.loadIdleManager = true;
    data.gameSpeed = 3.0f;
    data.moneyAmountDouble = 123456.0;

    engine::SceneObject* canvas = world.createObject("HUD");
    canvas->addComponent<engine::ui::Canvas>();
    auto* money =
        element(world, canvas, "Money", {0, -560}, {340, 78})->addComponent<engine::ui::Text>();
    auto* change =
        element(world, canvas, "Change", {0, -480}, {340, 56})->addComponent<engine::ui::Text>();
    auto* ticker = world.createObject("Boost")->addComponent<HudTicker>();
    ticker->countdown =
        element(world, canvas, "Countdown", {0, -400}, {200, 50})->addComponent<engine::ui::Text>();
    for (int i = 0; i < 3; ++i) {
        auto* fill = element(world, canvas, "Fill", {0, float(i) * 40.0f}, {300, 26})
                         ->addComponent<engine::ui::Image>();
        fill->type = engine::ui::ImageType::Filled;
        ticker->fills[i] = fill;
    }

    auto* idle = world.createObject("IdleManager")->addComponent<idle::IdleManager>();
    idle->data = &data;
    auto* windows = world.createObject("WindowManager")->addComponent<ui::WindowManager>();
    windows->data = &data;
    windows->moneyText = money;
    windows->moneyStateText = change;

    for (int i = 0; i < 240; ++i) {  // warm: starts, layouts, text buffers, tween pools
        world.step(kFrame);
        if (i % 60 == 0) idle->IncreaseMoney(5);
    }
    const uint64_t before = benchAllocationCount();
    for (auto _ : state) world.step(kFrame);
    const uint64_t allocations = benchAllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    benchmark::DoNotOptimize(data.moneyAmountDouble);
    if (allocations != 0) state.SkipWithError("a warm HUD frame allocated");
}
BENCHMARK(BM_IdleHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
