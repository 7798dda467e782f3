// Whole frames of the shipped Main scene, built as the game builds it: the engine systems, the
// game's types, the shipped content and a headless set of platform services.
//
// BM_IslandFrame: every machine bought and running, the player standing in a bought debarker
// with a stack of 40 items (topped up with logs as the debarker takes them). Frames in which no
// scene object is made or destroyed must allocate nothing.
//
// BM_MainSceneFrame: the average frame while the demo player plays a level (all stations, the
// walkers, the drone, the traps and the turbines), past the start screen and the loader.
//
// BM_LaunchToFirstFrame: from nothing to the end of the first frame of Main with its loader
// done, headless, as `app::runGame` goes: content loaded and checked, the save opened, the
// world and its systems made, the start scene built, its five seconds and Main's loader run.
//
// BM_MainSceneLoad: building the Main scene over a running one (what a level change costs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/autoplay.h"
#include "app/startup_watch.h"
#include "bench/game_world.h"
#include "bench/smoke.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/resource_type.h"
#include "helpers/helper_post.h"
#include "stack/player_collectable.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace {

using bench::activeSet;
using bench::ActiveSet;
using bench::componentsOf;
using bench::GameWorld;

void BM_IslandFrame(benchmark::State& state) {
    GameWorld game("island");
    if (!game.ok || !game.world->loadSceneNow("Main")) {
        state.SkipWithError("the shipped Main scene did not load");
        return;
    }
    engine::World& world = *game.world;
    for (int i = 0; i < 8 * 60; ++i) game.frame();  // the splash and the loader

    // Every station's purchase point bought: machines, the grove, the turbines (no helper:
    // the frame is the stations' and the player's).
    std::vector<stations::PurchasableItem*> points;
    componentsOf(world, points);
    for (stations::PurchasableItem* point : points)
        if (!point->isPurchased && !point->getComponentInParent<helpers::HelperPost>())
            point->OnPurchased();

    engine::SceneObject* player = world.findWithTag("Player");
    auto* stack = player ? player->getComponent<stack::PlayerCollectable>() : nullptr;
    engine::SceneObject* debarker = world.find("Stations/Debarker A Point/Debarker A");
    auto* taker = debarker ? debarker->getComponent<stations::Taker>() : nullptr;
    if (!stack || !stack->MaxCollectableCount || !taker || !taker->isTakerAndGiver) {
        state.SkipWithError("the player's stack or the debarker is not where the bench looks");
        return;
    }
    constexpr int kStack = 40;
    stack->MaxCollectableCount->Value = 2 * kStack;
    const frame::ResourceType input = taker->takerType;
    stations::Giver* output = taker->giver.get();
    // The player keeps 40 logs on its back, and a second pair of hands carries the bark-less
    // logs away whenever the debarker's output is full (as the giver's own pick-up does), so
    // the debarker never stalls.
    const auto topUp = [&] {
        while (stack->TotalCollectedCount < kStack) stack->Collect(player->position(), input);
        if (!output || !output->isFull()) return;
        for (auto& gift : output->GiftList)
            if (engine::SceneObject* g = gift.get()) world.destroy(g);
        output->GiftList.clear();
        output->CurrentGiftCount = 0;
    };
    topUp();
    player->setPosition(debarker->position());
    for (int i = 0; i < 60 * 60; ++i) {  // warm: hand-over, conversions, gifts, flights
        topUp();
        game.frame();
    }

    const int32_t giftsBefore = output ? output->giftsMade() : 0;
    for (auto _ : state) {
        topUp();
        game.frame();
    }
    state.counters["stack"] = double(stack->TotalCollectedCount);
    state.counters["converted"] = double((output ? output->giftsMade() : 0) - giftsBefore);

    // Then, untimed, as many frames again, each one counted on its own: a frame is quiet when
    // no scene object was made, destroyed, shown or hidden in it (the drone appearing enables
    // its tap collider, which makes the collider's physics record). Quiet frames allocate
    // nothing.
    uint64_t quietFrames = 0;
    uint64_t quietAllocations = 0;
    for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
        topUp();
        const ActiveSet before = activeSet(world);
        const uint64_t destroyedBefore = game.destroyed->destroyed;
        const uint64_t allocationsBefore = benchAllocationCount();
        game.frame();
        const uint64_t allocations = benchAllocationCount() - allocationsBefore;
        if (game.destroyed->destroyed == destroyedBefore && activeSet(world) == before) {
            ++quietFrames;
            quietAllocations += allocations;
        }
    }
    state.counters["quiet_frames"] = double(quietFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
    if (quietAllocations != 0) state.SkipWithError("a frame that made no item allocated");
}
BENCHMARK(BM_IslandFrame)->Unit(benchmark::kMicrosecond)->Iterations(bench::iterations(3600));

/// The demo player from a fresh save; the frames of level `range(0)` (1 = the first) are timed
/// once the level's scene has come up and its loader has run.
void BM_MainSceneFrame(benchmark::State& state) {
    GameWorld game("main");
    if (!game.ok || game.library.sceneList().empty() ||
        !game.world->loadSceneNow(game.library.sceneList().front())) {
        state.SkipWithError("the shipped start scene did not load");
        return;
    }
    engine::World& world = *game.world;
    app::Autoplay autoplay(1);
    game.frontend.setAutoplay(&autoplay);
    // Scene loads: the start scene, then Main once per level.
    const int level = int(state.range(0));
    const int64_t limit = int64_t(level) * 10 * 60 * 60;
    int64_t frames = 0;
    while (world.sceneLoadCount() < level + 1 && frames++ < limit) game.frame();
    for (int i = 0; i < 8 * 60; ++i) game.frame();  // the splash and the loader
    if (world.activeSceneName() != "Main" || world.sceneLoadCount() != level + 1) {
        state.SkipWithError("the demo player did not reach the level");
        return;
    }
    const uint64_t allocationsBefore = benchAllocationCount();
    for (auto _ : state) game.frame();
    // Play makes and destroys objects (items, gifts, effects), so frames here may allocate.
    state.counters["allocs_per_frame"] =
        double(benchAllocationCount() - allocationsBefore) / double(state.iterations());
    state.counters["game_seconds"] = world.time().time;
    if (world.sceneLoadCount() != level + 1)
        state.SkipWithError("the level ended during the bench (a scene load was timed)");
}
// 20 s of play: the demo player wins the first level after about 37 s (the level's scene is up
// at 5 s, its loader done at 13 s); the third takes minutes.
BENCHMARK(BM_MainSceneFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(1)
    ->Arg(3)
    ->Iterations(bench::iterations(20 * 60));

void BM_LaunchToFirstFrame(benchmark::State& state) {
    using Clock = app::StartupWatch::Clock;
    double firstFrameMs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const Clock::time_point launch = Clock::now();
        app::StartupWatch startup(launch);
        auto game = std::make_unique<GameWorld>("launch");
        if (!game->ok || game->library.sceneList().empty() ||
            !game->world->loadSceneNow(game->library.sceneList().front())) {
            state.SkipWithError("the shipped start scene did not load");
            return;
        }
        // A generous limit: the start screen holds 5 s and the loader takes 100 frames.
        for (int i = 0; i < 60 * 60 && !startup.done(); ++i) {
            game->frame();
            startup.afterFrame(*game->world);
        }
        if (!startup.done()) {
            state.SkipWithError("Main's loader did not finish within a minute of game time");
            return;
        }
        state.SetIterationTime(startup.startupMs() / 1000.0);
        firstFrameMs += startup.firstFrameMs();
        frames = startup.startupFrames();
        game.reset();  // not timed
    }
    state.counters["first_frame_ms"] = firstFrameMs / double(state.iterations());
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_LaunchToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::iterations(5));

void BM_MainSceneLoad(benchmark::State& state) {
    GameWorld game("load");
    if (!game.ok || !game.world->loadSceneNow("Main")) {
        state.SkipWithError("the shipped Main scene did not load");
        return;
    }
    engine::World& world = *game.world;
    for (int i = 0; i < 8 * 60; ++i) game.frame();  // the splash and the loader
    for (auto _ : state) {
        if (!world.loadSceneNow("Main")) {
            state.SkipWithError("the Main scene did not load again");
            return;
        }
        state.PauseTiming();
        game.frame();  // starts run in the frame after the build, as in play
        state.ResumeTiming();
    }
    state.counters["objects"] = double(world.objectCount());
}
BENCHMARK(BM_MainSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(20));

}  // namespace
