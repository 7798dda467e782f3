// Tween start and update costs at the sizes the game can reach (crowds of objects bobbing,
// counters and bars animating).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"

namespace {

// Measures two costs of the tween system: creating tweens and stepping them once per frame. Both
// are measured for plain floats driven through getter and setter lambdas, and for object moves.
// Each benchmark builds its own world with a TweenSystem in it. The start benchmarks time only
// creation and clear the tweens with the clock paused. The update benchmarks start everything
// once, take one untimed step so the tweens have begun, and then time whole world steps.
constexpr float kFrame = 1.0f / 60.0f;

void startFloats(engine::TweenSystem& tweens, std::vector<float>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        // The lambdas keep a raw pointer to the element, so the vector must not grow or shrink
        // while its tweens live. End values run from 1 to 8 (index 10 gives 3), so none equals the
        // initial 0.
        float* v = &values[i];
        tweens.to([v] { return *v; }, [v](float x) { *v = x; }, 1.0f + float(i & 7), 1000.0f);
    }
}

void startMoves(engine::TweenSystem& tweens, const std::vector<engine::SceneObject*>& objects) {
    // Targets form a grid 64 wide: index 130 goes to x = 2, z = 2.
    for (size_t i = 0; i < objects.size(); ++i)
        tweens.move(objects[i], {float(i & 63), 1.0f, float(i >> 6)}, 1000.0f);
}

std::vector<engine::SceneObject*> makeRoots(engine::World& world, int count) {
    std::vector<engine::SceneObject*> objects;
    objects.reserve(size_t(count));
    for (int i = 0; i < count; ++i) objects.push_back(world.createObject("o"));
    return objects;
}

void BM_TweenStartFloats(benchmark::State& state) {
    engine::World world;
    auto& tweens = *world.addSystem<engine::TweenSystem>(world);
    std::vector<float> values(size_t(state.range(0)), 0.0f);
    for (auto _ : state) {
        startFloats(tweens, values);
        // Without the clearing, tweens would pile up over the iterations; pausing the clock keeps
        // its cost out of the result.
        state.PauseTiming();
        tweens.killAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenStartFloats)->Arg(64000)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdateFloats(benchmark::State& state) {
    engine::World world;
    auto& tweens = *world.addSystem<engine::TweenSystem>(world);
    std::vector<float> values(size_t(state.range(0)), 0.0f);
    startFloats(tweens, values);
    world.step(kFrame);  // every tween begins (reads its start value)
    for (auto _ : state) {
        world.step(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    // If tweens had finished during the run, the loop would have timed fewer of them than the item
    // count claims, so the result is rejected.
    if (tweens.activeCount() != values.size()) state.SkipWithError("tweens ended early");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdateFloats)->Arg(64000)->Unit(benchmark::kMicrosecond);

void BM_TweenStartPositions(benchmark::State& state) {
    engine::World world;
    auto& tweens = *world.addSystem<engine::TweenSystem>(world);
    auto objects = makeRoots(world, int(state.range(0)));
    for (auto _ : state) {
        startMoves(tweens, objects);
        state.PauseTiming();
        tweens.killAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenStartPositions)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdatePositions(benchmark::State& state) {
    engine::World world;
    auto& tweens = *world.addSystem<engine::TweenSystem>(world);
    auto objects = makeRoots(world, int(state.range(0)));
    startMoves(tweens, objects);
    // Takes the first step, in which the tweens begin, out of the timed loop.
    world.step(kFrame);
    for (auto _ : state) {
        world.step(kFrame);
        // The results lie in the world's objects and not in one buffer that could be named, so all
        // memory is treated as touched to keep the writes from being optimised away.
        benchmark::ClobberMemory();
    }
    if (tweens.activeCount() != objects.size()) state.SkipWithError("tweens ended early");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdatePositions)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
