// Engine core per-frame costs: dispatching frame ticks to many components, and waking many
// routines on staggered timed waits. Each benchmark reports heap allocations per frame, which
// must be zero once the world is warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/scene/world.h"

// --- allocation counter (every global operator new of this executable) -----------------------
namespace {
std::atomic<uint64_t> gAllocations{0};

void* countedAlloc(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* countedAlignedAlloc(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

/// Heap allocations so far in this executable (read by the other benchmark files).
uint64_t benchAllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return countedAlloc(size);
}
void* operator new[](std::size_t size) {
    return countedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return countedAlignedAlloc(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return countedAlignedAlloc(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Runs the timed loop of one-frame steps and reports allocations per frame.
void runFrames(benchmark::State& state, engine::World& world) {
    for (int i = 0; i < 120; ++i) world.step(kFrame);  // warm: starts, tick lists, queues
    const uint64_t before = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) world.step(kFrame);
    const uint64_t allocations = gAllocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    if (allocations != 0) state.SkipWithError("a warm frame allocated");
}

class Spinner : public engine::Component {
  public:
    float angle = 0;
    void update() override { angle += 90.0f * world().time().deltaTime; }
};

void BM_FrameDispatch(benchmark::State& state) {
    engine::World world;
    std::vector<Spinner*> spinners;
    for (int64_t i = 0; i < state.range(0); ++i)
        spinners.push_back(world.createObject("Spinner")->addComponent<Spinner>());
    runFrames(state, world);
    float sum = 0;
    for (auto* s : spinners) sum += s->angle;
    benchmark::DoNotOptimize(sum);
    state.counters["components"] = double(spinners.size());
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Waiter : public engine::Component {
  public:
    uint64_t wakes = 0;
    engine::Routine loop(float delay) {
        for (;;) {
            ++wakes;
            co_await engine::WaitSeconds{delay};
        }
    }
};

void BM_RoutineWaits(benchmark::State& state) {
    engine::World world;
    std::vector<Waiter*> waiters;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* w = world.createObject("Waiter")->addComponent<Waiter>();
        w->startRoutine(w->loop(0.01f * float(i % 97 + 1)));
        waiters.push_back(w);
    }
    auto wakes = [&] {
        uint64_t n = 0;
        for (auto* w : waiters) n += w->wakes;
        return n;
    };
    const uint64_t before = wakes();
    runFrames(state, world);
    // Wakes during warm-up are included; close enough for a per-frame figure.
    state.counters["wakes_per_frame"] = double(wakes() - before) / double(state.iterations() + 120);
    if (world.scheduler().activeCount() != waiters.size()) state.SkipWithError("routines ended");
}
BENCHMARK(BM_RoutineWaits)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
