// The idle HUD's per-frame cost, built from the shipped interface templates: the balance label
// with its change label (income on the frame counter), the boost badge's countdown text and
// the splash loader's progress fill, all written every frame and laid out by the interface
// system. Warm frames must allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "engine/content/library.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/idle_data.h"
#include "idle/boost_manager.h"
#include "idle/idle_manager.h"
#include "ui/window_manager.h"

// Defined in core_bench.cpp beside the replaced operator new, so both files have to be linked into
// one executable.
uint64_t benchAllocationCount();

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Gives null both when the path finds no object and when the object lacks the component, so one
// test per label covers both cases.
template <class T>
T* componentAt(engine::World& world, const std::string& path) {
    engine::SceneObject* object = world.find(path);
    return object ? object->getComponent<T>() : nullptr;
}

// Builds a small HUD world by hand instead of loading a scene, warms it up, then times bare world
// steps. Setup failures skip the benchmark with a message and return before the timed loop.
void BM_IdleHudFrame(benchmark::State& state) {
    app::registerAllTypes();
    engine::ContentLibrary library;
    std::vector<std::string> problems;
    if (!library.load(app::shippedContentDir(), problems)) {
        state.SkipWithError("the shipped content did not load");
        return;
    }
    // Screen, input and services are declared before the world because it holds a pointer to them;
    // locals are destroyed in reverse order, so they outlive it.
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::Services services;
    services.screen = &screen;
    services.input = &input;
    engine::World world;
    world.setServices(&services);
    engine::World::setCurrent(&world);
    engine::ContentLibrary::setCurrent(&library);
    app::installEngineSystems(world);

    auto* data = library.asset<frame::RD_IdleData>("frame/idle/idleData");
    auto* boostData = library.asset<frame::BoostData>("frame/idle/boostData");
    const engine::Template* moneyHud = library.findTemplate("ui/MoneyHud");
    const engine::Template* boostBadge = library.findTemplate("ui/BoostBadge");
    const engine::Template* splash = library.findTemplate("ui/SplashScreen");
    // Checked together before building, because the templates are dereferenced below and the
    // managers are handed both assets.
    if (!data || !boostData || !moneyHud || !boostBadge || !splash) {
        state.SkipWithError("the HUD's templates or idle assets are missing");
        return;
    }

    world.beginBuild();
    engine::SceneObject* canvas = world.createObject("HUD");
    canvas->addComponent<engine::ui::Canvas>();
    library.instantiate(world, *moneyHud, canvas);
    library.instantiate(world, *boostBadge, canvas);
    library.instantiate(world, *splash, canvas);
    engine::SceneObject* managers = world.createObject("Managers");
    auto* idle = world.createObject("IdleManager", managers)->addComponent<idle::IdleManager>();
    // The three managers get the same data object, so income added through the idle manager
    // reaches the balance that the window manager's labels are given.
    idle->data = data;
    auto* windows =
        world.createObject("WindowManager", managers)->addComponent<ui::WindowManager>();
    windows->data = data;
    // Paths start at the canvas object named HUD, so the templates must already be instantiated
    // under it.
    windows->moneyText = componentAt<engine::ui::Text>(world, "HUD/MoneyHud/Balance/Amount");
    windows->moneyStateText = componentAt<engine::ui::Text>(world, "HUD/MoneyHud/Change");
    auto* boost = world.createObject("BoostManager", managers)->addComponent<idle::BoostManager>();
    boost->data = data;
    boost->boostData = boostData;
    boost->boostTimeText = componentAt<engine::ui::Text>(world, "HUD/BoostBadge/Time");
    boost->currentBoostAmount = componentAt<engine::ui::Text>(world, "HUD/BoostBadge/Amount/Text");
    world.endBuild();
    // A missing label would leave its text update out of the measurement, so the run is refused
    // rather than reporting too low a cost.
    if (!windows->moneyText || !windows->moneyStateText || !boost->boostTimeText ||
        !boost->currentBoostAmount) {
        state.SkipWithError("the HUD's labels are not where the bench looks for them");
        return;
    }

    data->gameLoaded = true;
    data->moneyAmountDouble = 123456.0;
    // A boost long enough to count down through every measured frame.
    boostData->boostLength = 1.0e6f;
    for (int i = 0; i < 240; ++i) {  // warm: the loader's stages, layouts, text buffers, tweens
        // The step comes before the actions, so each action first shows in the following frame.
        // Money arrives at i = 0, 60, 120 and 180, and the boost starts at i = 120, which leaves
        // 119 warm frames with the boost on and 59 after the last income.
        world.step(kFrame);
        if (i == 120) boost->BoostGame(boost->freeFactor);
        if (i % 60 == 0) idle->IncreaseMoney(5);
    }
    // Read after the warm-up, so allocations made while building the world and filling its buffers
    // stay out of the figure.
    const uint64_t before = benchAllocationCount();
    for (auto _ : state) world.step(kFrame);
    const uint64_t allocations = benchAllocationCount() - before;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    benchmark::DoNotOptimize(data->moneyAmountDouble);
    // An ended boost would stop the countdown, and the remaining frames would no longer measure
    // it.
    if (!boostData->isBoostActive) state.SkipWithError("the boost ended during the bench");
    // Tests the total rather than the average, so a single allocation in thousands of frames is
    // enough to fail.
    if (allocations != 0) state.SkipWithError("a warm HUD frame allocated");
    engine::ContentLibrary::setCurrent(nullptr);
}
// No iteration count is fixed, so the benchmark library chooses one and may call the function
// several times, each call building and warming a new world.
BENCHMARK(BM_IdleHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
