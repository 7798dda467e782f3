// Runs the delayed routines and one-shot delayed calls of one world.
//
// Timed waits sit in two timing wheels (scaled and unscaled time; buckets of 1/64 s linked
// through the routine slots), next-frame and condition waits in their own lists, so a frame
// touches only the routines that can be due. Everything due in a frame is resumed in the order
// in which it began waiting.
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
    /// Stops a routine. From inside its own step it ends at its next wait (or when it returns).
    void stop(RoutineId id);
    void stopAll(const Component* owner);
    bool running(RoutineId id) const;
    /// One-shot delayed call after `seconds` of scaled time, cancelled with its owner.
    void invoke(Component* owner, std::function<void()> call, float seconds);
    void cancelInvokes(const Component* owner);
    /// Resumes everything due this frame (after the frame ticks).
    void update();
    size_t activeCount() const { return active_; }
    size_t pendingInvokes() const { return invokes_.size(); }

    // Called by the awaitables.
    void suspend(uint32_t slot, WaitKind kind, double seconds, bool (*test)(const void*),
                 const void* context);
    static RoutineScheduler* current() { return current_; }

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Slot {
        Routine::Handle handle{};
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        uint32_t generation = 0;
        // Links of the owner's list of routines.
        uint32_t ownerPrev = kNone;
        uint32_t ownerNext = kNone;
        // Links of a timing wheel's bucket (wheel: 0 none, 1 scaled, 2 unscaled).
        uint32_t wheelPrev = kNone;
        uint32_t wheelNext = kNone;
        uint32_t bucket = 0;
        uint8_t wheel = 0;
        WaitKind kind = WaitKind::None;
        double wakeAt = 0.0;
        int64_t frameQueued = 0;
        uint64_t sequence = 0;
        bool (*test)(const void*) = nullptr;
        const void* context = nullptr;
        bool used = false;
        bool resuming = false;
        bool stopRequested = false;
    };
    static constexpr uint32_t kWheelSize = 1024;  // 16 s of 1/64 s buckets
    static constexpr double kBucketsPerSecond = 64.0;
    struct Wheel {
        std::vector<uint32_t> heads = std::vector<uint32_t>(kWheelSize, kNone);
        int64_t cursor = 0;  // bucket of the time last collected
    };
    /// A queued wait; stale once the slot's sequence moved on (stopped, or waiting anew).
    struct Waiter {
        uint64_t sequence;
        uint32_t slot;
    };
    struct Invoke {
        Ref<Component> owner;
        const Component* ownerKey;
        double at;
        int64_t frameQueued;
        uint64_t sequence;
        std::function<void()> call;
    };
    void resume(uint32_t slot);
    void release(uint32_t slot);
    void unlinkOwner(uint32_t slot);
    bool current(const Waiter& w) const {
        const Slot& s = slots_[w.slot];
        return s.used && !s.resuming && !s.stopRequested && s.kind != WaitKind::None &&
               s.sequence == w.sequence;
    }
    void link(uint32_t slot, uint8_t wheel);
    void unlink(uint32_t slot);
    void collectTimed(uint8_t wheel, double now);
    void collectListed(std::vector<Waiter>& list, bool conditions);
    void runInvokes();

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    Wheel wheels_[2];  // scaled, unscaled
    std::vector<Waiter> nextFrame_;
    std::vector<Waiter> conditions_;
    std::vector<Waiter> dueScratch_;
    std::vector<Invoke> invokes_;
    std::vector<Invoke> invokeScratch_;
    uint64_t sequence_ = 0;
    size_t active_ = 0;
    static inline RoutineScheduler* current_ = nullptr;
};

}  // namespace engine
