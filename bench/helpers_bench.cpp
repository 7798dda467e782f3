// The cost of hired helpers in a played frame.
//
// BM_MainSceneFrameHelpers/N: the demo player plays level 3 (its debarker and sawmill bought at
// the start) with N helpers hired (0 or 2: the log helper feeding the debarker, the plank helper
// carrying planks to the ship). The posts' points are taken away in both (so the demo player
// cannot hire one either, and no point's card is drawn in one and not the other). After 20 s of
// play (the helpers at work), 20 s of frames are timed; the two figures compare the same level
// with and without its helpers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/autoplay/autoplay.h"
#include "bench/game_world.h"
#include "bench/smoke.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "helpers/helper.h"
#include "helpers/helper_post.h"
#include "stations/purchasable_item.h"

namespace {

using bench::GameWorld;

constexpr const char* kPosts[] = {"Helpers/Log Post", "Helpers/Plank Post"};

void BM_MainSceneFrameHelpers(benchmark::State& state) {
    GameWorld game("helpers");
    if (!game.ok) {
        state.SkipWithError("the shipped content did not load");
        return;
    }
    game.prefs.setInt(frame::keys::HasPlayed, 1);
    game.prefs.setInt(frame::keys::Tutorial, 1);
    game.prefs.setInt(frame::keys::LevelNo, 2);
    engine::World& world = *game.world;
    if (game.library.sceneList().empty() || !world.loadSceneNow(game.library.sceneList().front())) {
        state.SkipWithError("the shipped start scene did not load");
        return;
    }
    app::Autoplay autoplay(1);
    game.frontend.setAutoplay(&autoplay);
    for (int i = 0; i < 14 * 60; ++i) game.frame();  // the start screen, Main and its loader
    if (world.activeSceneName() != "Main") {
        state.SkipWithError("Main did not come up");
        return;
    }
    for (const char* machine : {"Stations/Debarker A Point", "Stations/Sawmill A Point"})
        if (engine::SceneObject* o = world.find(machine))
            if (auto* point = o->getComponent<stations::PurchasableItem>())
                if (!point->isPurchased) point->OnPurchased();
    const int hired = int(state.range(0));
    helpers::Helper* helper[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* o = world.find(kPosts[i]);
        auto* post = o ? o->getComponent<helpers::HelperPost>() : nullptr;
        if (!post || !post->offered()) {
            state.SkipWithError("level 3 offers no helper at a post");
            return;
        }
        helper[i] = post->helper.get();
        if (i < hired) post->Hire();
        // No point of either post stays up: the figures differ by the helpers alone.
        if (stations::PurchasableItem* point = post->hirePoint.get())
            point->object()->setActive(false);
        for (const auto& step : post->stepPoints)
            if (stations::PurchasableItem* point = step.get()) point->object()->setActive(false);
    }
    const int loads = world.sceneLoadCount();
    // Warm up for 20 s, and on until every hired helper has made a delivery (at most two
    // minutes): the plank helper waits for the sawmill's first planks.
    auto everyHiredDelivered = [&] {
        for (int i = 0; i < hired; ++i)
            if (!helper[i] || helper[i]->delivered() == 0) return false;
        return true;
    };
    for (int i = 0; i < 120 * 60 && (i < 20 * 60 || !everyHiredDelivered()); ++i) game.frame();
    int32_t before = 0;
    for (const helpers::Helper* h : helper) before += h ? h->delivered() : 0;
    for (auto _ : state) game.frame();
    int32_t delivered = -before;
    for (const helpers::Helper* h : helper) delivered += h ? h->delivered() : 0;
    state.counters["helper_deliveries"] = double(delivered);
    for (int i = 0; i < hired; ++i)
        if (!helper[i] || helper[i]->delivered() == 0)
            state.SkipWithError("a hired helper delivered nothing");
    if (world.sceneLoadCount() != loads)
        state.SkipWithError("the level ended during the bench (a scene load was timed)");
}
BENCHMARK(BM_MainSceneFrameHelpers)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(bench::iterations(20 * 60));

}  // namespace
