// Delayed routines: C++20 coroutines owned by a component.
//
//   Routine Chop::loop() {
//       for (;;) { findTargets(); co_await WaitSeconds{delay}; }
//   }
//   startRoutine(loop());
//
// A routine runs synchronously up to its first wait when it is started. Waits resume after the
// frame ticks of the frame in which they are due; routines due in the same frame resume in the
// order in which they began waiting. A routine ends with its component (destroyed, or its scene
// object deactivated) or when stopped.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
// The browser build's libc++ 13 has the coroutine types under their pre-standard name.
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;

/// What a suspended routine waits for.
enum class WaitKind : uint8_t { None, ScaledSeconds, UnscaledSeconds, Condition, NextFrame };

/// Handle of a started routine: stays valid to compare and stop even after the routine ended.
struct RoutineId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return slot != UINT32_MAX; }
    bool operator==(const RoutineId&) const = default;
};

class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = UINT32_MAX;
        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Coroutine frames come from a recycling pool, so starting routines in steady state
        // does not touch the general heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_{};
};

/// The awaitables all register the wait with the scheduler that runs the routine.
struct WaitBase {
    static void suspendOn(coro::coroutine_handle<Routine::promise_type> h, WaitKind kind,
                          double seconds, bool (*test)(const void*), const void* context);
};

/// Waits this many seconds of scaled game time (halts while the time scale is 0).
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
        WaitBase::suspendOn(h, WaitKind::ScaledSeconds, seconds, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of real (unscaled) time.
struct WaitUnscaledSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
        WaitBase::suspendOn(h, WaitKind::UnscaledSeconds, seconds, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
        WaitBase::suspendOn(h, WaitKind::NextFrame, 0.0, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Waits until the condition holds; checked once per frame, after the frame ticks. The
/// condition lives in the coroutine frame, so waiting allocates nothing.
template <class Condition>
struct WaitUntil {
    Condition condition;
    explicit WaitUntil(Condition c) : condition(std::move(c)) {}
    bool await_ready() { return condition(); }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
        WaitBase::suspendOn(
            h, WaitKind::Condition, 0.0,
            [](const void* c) { return (*static_cast<const Condition*>(c))(); }, &condition);
    }
    void await_resume() const noexcept {}
};
template <class Condition>
WaitUntil(Condition) -> WaitUntil<Condition>;

}  // namespace engine
