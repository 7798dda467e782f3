// How the cost of a frame grows with what the island holds.
//
// BM_ScaleStations/N: a frame of Main with its station set (every point under "Stations")
// present N times: the shipped set and N - 1 copies at offsets on a grid beside the island. The
// copies are written by the benchmark into a copy of the shipped content (never kept in the
// repository). Every purchase point is bought and every converting taker is kept fed with its
// input, its output carried away when full, so every copy works. A frame should cost about N
// times the stations' share, not more: the target is BM_ScaleStations/16 within 18 times
// BM_ScaleStations/1. Frames that made, destroyed, showed or hid no object allocate nothing.
//
// BM_ScaleStack/N: the player carrying N logs. The timed frames are quiet frames (the player
// standing away from every station); then, untimed by the loop, the player walks from three
// metres away into a debarker given room for all N and the walk and the whole hand-over are
// timed frame by frame in processor
// time of the thread: `handover_ms` is its total, `worst_frame_once_us` its dearest frame as
// measured, and `worst_frame_us` its dearest frame over three replays of the same hand-over
// (each frame's least time: see kReplays), to be set against the quiet frame. Targets: the
// 1000-item hand-over within 12 times the 100-item one, and its dearest frame within twice the
// quiet frame at 1000 items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/game_world.h"
#include "bench/smoke.h"
#include "engine/content/library.h"
#include "engine/render/render_components.h"
#include "engine/render/render_frame.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "frame/resource_type.h"
#include "helpers/helper_post.h"
#include "stack/player_collectable.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace {

namespace fs = std::filesystem;
using bench::componentsOf;
using bench::GameWorld;

/// Seconds of processor time this thread has used: frame by frame, a busy machine's pre-emptions
/// would otherwise show up as the dearest frames.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Spacing of the copies' grid (the island is about 35 units across).
constexpr float kCopySpacing = 45.0f;

/// A copy of the shipped content whose Main scene holds `copies` station sets; empty on failure.
/// Copy c stands at grid cell (c mod 4, c div 4); references inside a copy ("Stations/...") are
/// pointed at the copy's own objects.
fs::path contentWithStationCopies(int copies) {
    const fs::path shipped = app::shippedContentDir();
    const fs::path dir =
        fs::temp_directory_path() /
        ("driftwood-bench-scale-" + std::to_string(copies) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::copy(shipped, dir, fs::copy_options::recursive, ec);
    if (ec) return {};
    const fs::path mainPath = dir / "scenes" / "Main.json";
    nlohmann::json scene;
    {
        std::ifstream in(mainPath);
        if (!in) return {};
        scene = nlohmann::json::parse(in, nullptr, false);
    }
    if (scene.is_discarded() || !scene.contains("objects")) return {};
    auto& objects = scene["objects"];
    auto stations = std::find_if(objects.begin(), objects.end(), [](const nlohmann::json& o) {
        return o.value("name", "") == "Stations";
    });
    if (stations == objects.end()) return {};
    const std::string original = stations->dump();
    std::vector<nlohmann::json> added;
    for (int c = 1; c < copies; ++c) {
        const std::string name = "Stations " + std::to_string(c + 1);
        std::string text = original;
        for (size_t at = 0; (at = text.find("\"Stations/", at)) != std::string::npos;) {
            text.replace(at, 10, "\"" + name + "/");
            at += name.size() + 2;
        }
        nlohmann::json copy = nlohmann::json::parse(text);
        copy["name"] = name;
        copy["position"] = {kCopySpacing * float(c % 4), 0.0f, kCopySpacing * float(c / 4)};
        added.push_back(std::move(copy));
    }
    for (auto& copy : added) objects.push_back(std::move(copy));
    std::ofstream out(mainPath);
    out << scene.dump();
    return out ? dir : fs::path{};
}

/// Every station's purchase point bought: machines, the grove, the turbines. A helper post's
/// points are left alone: a hired helper would carry the stations' goods for the benchmark.
void buyStations(engine::World& world) {
    std::vector<stations::PurchasableItem*> points;
    componentsOf(world, points);
    for (stations::PurchasableItem* point : points)
        if (!point->isPurchased && !point->getComponentInParent<helpers::HelperPost>())
            point->OnPurchased();
}

/// Keeps the converting takers working: each gets an input item when it holds fewer than two,
/// and its output is carried away when full (as a player would).
struct ConverterFeeder {
    struct Converter {
        engine::Ref<stations::Taker> taker;
        const engine::Template* input = nullptr;
    };
    std::vector<Converter> converters;

    ConverterFeeder(engine::World& world, const stack::PlayerCollectable& stack) {
        std::vector<stations::Taker*> takers;
        componentsOf(world, takers);
        for (stations::Taker* t : takers)
            if (t->isTakerAndGiver && t->giver)
                converters.push_back({t, stack.ReturnCollectPrefab(t->takerType)});
    }
    void feed(engine::World& world) {
        engine::ContentLibrary* library = engine::ContentLibrary::current();
        for (Converter& c : converters) {
            stations::Taker* t = c.taker.get();
            if (!t || !t->isActiveAndEnabled()) continue;
            if (t->TakedObjectsCount < 2 && c.input && library) {
                engine::SceneObject* parent = t->TakerParent ? t->TakerParent.get() : t->object();
                t->GetResource(library->instantiate(world, *c.input, t->object()->position(),
                                                    engine::Quat::identity(), parent));
            }
            stations::Giver* out = t->giver.get();
            if (!out || !out->isFull()) continue;
            for (auto& gift : out->GiftList)
                if (engine::SceneObject* g = gift.get()) world.destroy(g);
            out->GiftList.clear();
            out->CurrentGiftCount = 0;
        }
    }
};

struct Island {
    engine::SceneObject* player = nullptr;
    stack::PlayerCollectable* stack = nullptr;
};

/// Main past its splash and loader, with `buy` run on the world (the points it needs bought).
template <class Buy>
Island startMain(GameWorld& game, benchmark::State& state, Buy&& buy) {
    if (!game.ok || !game.world->loadSceneNow("Main")) {
        state.SkipWithError("the Main scene did not load");
        return {};
    }
    for (int i = 0; i < 8 * 60; ++i) game.frame();  // the splash and the loader
    buy(*game.world);
    Island island;
    island.player = game.world->findWithTag("Player");
    island.stack =
        island.player ? island.player->getComponent<stack::PlayerCollectable>() : nullptr;
    if (!island.stack || !island.stack->MaxCollectableCount) {
        state.SkipWithError("the player's stack is not where the bench looks");
        return {};
    }
    return island;
}

void BM_ScaleStations(benchmark::State& state) {
    const int copies = int(state.range(0));
    const fs::path content = contentWithStationCopies(copies);
    if (content.empty()) {
        state.SkipWithError("could not write the content with copied stations");
        return;
    }
    {
        GameWorld game("scale-stations", content.string());
        const Island island = startMain(game, state, buyStations);
        if (!island.stack) return;
        engine::World& world = *game.world;
        ConverterFeeder feeder(world, *island.stack);
        const auto frame = [&] {
            feeder.feed(world);
            game.frame();
        };
        for (int i = 0; i < 30 * 60; ++i) frame();  // warm: conversions, gifts, flights
        for (auto _ : state) frame();

        std::vector<stations::Taker*> takers;
        std::vector<stations::Giver*> givers;
        componentsOf(world, takers);
        componentsOf(world, givers);
        state.counters["copies"] = double(copies);
        state.counters["converters"] = double(feeder.converters.size());
        state.counters["stations"] = double(takers.size() + givers.size());
        state.counters["objects"] = double(world.objectCount());

        // Untimed: as many frames again, each counted on its own; quiet ones allocate nothing.
        uint64_t quietFrames = 0, quietAllocations = 0;
        for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
            uint64_t allocations = 0;
            if (bench::quietFrame(game, frame, allocations)) {
                ++quietFrames;
                quietAllocations += allocations;
            }
        }
        state.counters["quiet_frames"] = double(quietFrames);
        state.counters["allocs_per_quiet_frame"] =
            quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
        if (quietAllocations != 0) state.SkipWithError("a frame that made no object allocated");
    }
    std::error_code ec;
    fs::remove_all(content, ec);
}
BENCHMARK(BM_ScaleStations)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(bench::iterations(1200));

/// The drawing preparation of a window's frame, headless (no GL context): the scene's draw
/// collection (`RenderSystem::collect`) and the interface's draw list (`UiSystem::draw`) on the
/// island of BM_ScaleStations/N. The game frame between two preparations is not timed; the
/// time is the two parts' processor time (`scene_us` and `ui_us` apart), with the meshes listed
/// for drawing, the draws the collection made and the interface's commands.
void BM_DrawPreparation(benchmark::State& state) {
    const int copies = int(state.range(0));
    const fs::path content = contentWithStationCopies(copies);
    if (content.empty()) {
        state.SkipWithError("could not write the content with copied stations");
        return;
    }
    {
        GameWorld game("draw-preparation", content.string());
        const Island island = startMain(game, state, buyStations);
        if (!island.stack) return;
        engine::World& world = *game.world;
        auto* renders = world.system<engine::RenderSystem>();
        auto* ui = world.system<engine::ui::UiSystem>();
        if (!renders || !ui) {
            state.SkipWithError("the world has no render or interface system");
            return;
        }
        ConverterFeeder feeder(world, *island.stack);
        engine::render::RenderFrame drawn;
        constexpr float kAspect = 720.0f / 1280.0f;
        double sceneSeconds = 0, uiSeconds = 0;
        const auto prepare = [&] {
            const double begin = threadSeconds();
            renders->collect(drawn, kAspect);
            const double collected = threadSeconds();
            ui->draw(drawn.ui);
            const double end = threadSeconds();
            sceneSeconds += collected - begin;
            uiSeconds += end - collected;
            return end - begin;
        };
        for (int i = 0; i < 30 * 60; ++i) {  // warm: conversions, gifts, flights
            feeder.feed(world);
            game.frame();
            prepare();
        }
        sceneSeconds = uiSeconds = 0;
        for (auto _ : state) {
            feeder.feed(world);
            game.frame();
            state.SetIterationTime(prepare());
        }
        const double frames = double(std::max<int64_t>(int64_t(state.iterations()), 1));
        state.counters["copies"] = double(copies);
        state.counters["scene_us"] = sceneSeconds * 1e6 / frames;
        state.counters["ui_us"] = uiSeconds * 1e6 / frames;
        state.counters["mesh_draws"] = double(drawn.meshes.size());
        state.counters["ui_commands"] = double(drawn.ui.commands().size());
        state.counters["objects"] = double(world.objectCount());
    }
    std::error_code ec;
    fs::remove_all(content, ec);
}
BENCHMARK(BM_DrawPreparation)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(bench::iterations(1200));

/// How far the player walks in a frame at full speed (4.5 m/s).
constexpr float kWalkStep = 4.5f / 60.0f;

/// The island with the player carrying `n` logs beside the debarker, warmed.
struct CarryingIsland {
    GameWorld game;
    Island island;
    stations::Taker* taker = nullptr;
    engine::SceneObject* debarker = nullptr;

    CarryingIsland(int n, benchmark::State& state) : game("scale-stack") {
        // Only the debarker the hand-over goes to is bought: no other machine, and no helper
        // to fill it before the player walks in.
        island = startMain(game, state, [](engine::World& world) {
            engine::SceneObject* o = world.find("Stations/Debarker A Point");
            auto* point = o ? o->getComponent<stations::PurchasableItem>() : nullptr;
            if (point && !point->isPurchased) point->OnPurchased();
        });
        if (!island.stack) return;
        debarker = game.world->find("Stations/Debarker A Point/Debarker A");
        taker = debarker ? debarker->getComponent<stations::Taker>() : nullptr;
        if (!taker) {
            state.SkipWithError("the debarker is not where the bench looks");
            return;
        }
        island.stack->MaxCollectableCount->Value = n;
        for (int i = 0; i < n; ++i)
            island.stack->Collect(island.player->position(), taker->takerType);
        for (int i = 0; i < 5 * 60; ++i) game.frame();  // the flights land; the world warms
        if (island.stack->TotalCollectedCount != n) {
            state.SkipWithError("the stack did not take every item");
            taker = nullptr;
        }
    }

    /// The hand-over: the debarker has room for every item; each frame's processor time is
    /// appended to `seconds` (and the number of scene objects after it to `objects`) until the
    /// stack is empty. Returns false when it did not finish.
    bool handOver(int n, std::vector<double>& seconds, std::vector<size_t>& objects) {
        taker->MaxTakerCount = n + 1;
        // Three metres in front of the debarker, then in at the player's full speed, as the
        // player walks in (the frames of the walk are counted with the hand-over).
        const engine::Vec3 target = debarker->position();
        engine::Vec3 at = debarker->transformPoint({0, 0, 3});
        island.player->setPosition(at);
        const size_t limit = size_t(n) * 8 + 600;
        while (island.stack->TotalCollectedCount > 0 && seconds.size() < limit) {
            const engine::Vec3 way = target - at;
            const float left = std::sqrt(engine::dot(way, way));
            if (left > 0) {
                at = left <= kWalkStep ? target : at + way * (kWalkStep / left);
                island.player->setPosition(at);
            }
            const double begin = threadSeconds();
            game.frame();
            seconds.push_back(threadSeconds() - begin);
            objects.push_back(game.world->objectCount());
        }
        return island.stack->TotalCollectedCount == 0;
    }
};

/// The hand-over is timed once in the benchmark's own world (`handover_ms`, and its dearest
/// frame as measured, `worst_frame_once_us`), then replayed in kReplays fresh worlds made the
/// same way. The game is deterministic, so frame k of every replay does the same work (the
/// number of scene objects after each frame is checked to be the same): the least time of each
/// frame over the replays leaves out what the machine (other processes, the hypervisor) added
/// to it, and the dearest of those is the dearest frame the game itself makes
/// (`worst_frame_us`). The benchmark's own world is not one of them: what earlier worlds of the
/// process left behind (a singleton's state) plays it slightly differently.
constexpr int kReplays = 3;

void BM_ScaleStack(benchmark::State& state) {
    const int n = int(state.range(0));
    auto first = std::make_unique<CarryingIsland>(n, state);
    if (!first->taker) return;
    GameWorld& game = first->game;

    for (auto _ : state) game.frame();

    uint64_t quietFrames = 0, quietAllocations = 0;
    for (int i = 0; i < 600; ++i) {
        uint64_t allocations = 0;
        if (bench::quietFrame(
                game, [&] { game.frame(); }, allocations)) {
            ++quietFrames;
            quietAllocations += allocations;
        }
    }

    std::vector<double> least, seconds;
    std::vector<size_t> objects, firstObjects;
    double totalSeconds = 0, rawWorst = 0;
    seconds.reserve(size_t(n) * 8 + 600);
    if (!first->handOver(n, seconds, objects)) {
        state.SkipWithError("the hand-over did not finish");
        return;
    }
    for (double s : seconds) {
        totalSeconds += s;
        rawWorst = std::max(rawWorst, s);
    }
    first.reset();
    for (int replay = 0; replay < kReplays; ++replay) {
        CarryingIsland world(n, state);
        if (!world.taker) return;
        for (int i = 0; i < int(state.iterations()) + 600; ++i) world.game.frame();
        seconds.clear();
        objects.clear();
        if (!world.handOver(n, seconds, objects)) {
            state.SkipWithError("a replay of the hand-over did not finish");
            return;
        }
        if (replay == 0) {
            least = seconds;
            firstObjects = objects;
        } else if (objects != firstObjects) {
            state.SkipWithError("a replay of the hand-over did not repeat the first");
            return;
        } else {
            for (size_t k = 0; k < seconds.size(); ++k) least[k] = std::min(least[k], seconds[k]);
        }
    }
    const double worst = least.empty() ? 0.0 : *std::max_element(least.begin(), least.end());
    state.counters["items"] = double(n);
    state.counters["quiet_frames"] = double(quietFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
    state.counters["handover_ms"] = totalSeconds * 1000.0;
    state.counters["handover_frames"] = double(least.size());
    state.counters["worst_frame_us"] = worst * 1e6;
    state.counters["worst_frame_once_us"] = rawWorst * 1e6;
    if (quietAllocations != 0) state.SkipWithError("a quiet frame allocated");
}
BENCHMARK(BM_ScaleStack)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(bench::iterations(600));

}  // namespace
