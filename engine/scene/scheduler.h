// Runs the delayed routines and one-shot delayed calls of one world.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/time.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `routine` for `owner` and runs it up to its first wait.
    RoutineId start(Component* owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component* owner);
    bool running(RoutineId id) const;
    /// One-shot delayed call after `seconds` of scaled time, cancelled with its owner.
    void invoke(Component* owner, std::function<void()> call, float seconds);
    void cancelInvokes(const Component* owner);
    /// Resumes everything due this frame (after the frame ticks).
    void update();
    size_t activeCount() const { return active_; }

    // Called by the awaitables.
    void suspend(uint32_t slot, WaitKind kind, double seconds, bool (*test)(const void*),
                 const void* context);
    static RoutineScheduler* current() { return current_; }

private:
    struct Slot {
        Routine::Handle handle{};
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        uint32_t generation = 0;
        WaitKind kind = WaitKind::None;
        double wakeAt = 0.0;
        int64_t frameQueued = 0;
        uint64_t sequence = 0;
        bool (*test)(const void*) = nullptr;
        const void* context = nullptr;
        bool used = false;
        bool resuming = false;
    };
    struct Invoke {
        Ref<Component> owner;
        const Component* ownerKey;
        double at;
        uint64_t sequence;
        std::function<void()> call;
    };
    void resume(uint32_t slot);
    void release(uint32_t slot);
    bool due(const Slot& s) const;

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> dueScratch_;
    std::vector<Invoke> invokes_;
    std::vector<Invoke> invokeScratch_;
    uint64_t sequence_ = 0;
    size_t active_ = 0;
    static inline RoutineScheduler* current_ = nullptr;
};

}  // namespace engine
