#include "engine/scene/scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/scene/component.h"

namespace engine {

// --- coroutine frame pool -------------------------------------------------------------------
// Under AddressSanitizer frames come straight from the heap, so a routine resumed after its
// frame was freed is reported instead of running on a recycled frame.
#if defined(__SANITIZE_ADDRESS__)
#define DRIFTWOOD_POOL_FRAMES 0
#else
#define DRIFTWOOD_POOL_FRAMES 1
#endif

namespace {
constexpr size_t kGranule = 64;
constexpr size_t kPooledClasses = 64;  // frames up to 4 KiB are recycled
std::vector<void*>& poolFor(size_t cls) {
    // Never destroyed: frames freed during exit still find it, and kept frames stay reachable.
    static auto* pools = new std::vector<void*>[kPooledClasses];
    return pools[cls];
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    size_t cls = (size + kGranule - 1) / kGranule;
    if (DRIFTWOOD_POOL_FRAMES && cls < kPooledClasses) {
        auto& pool = poolFor(cls);
        if (!pool.empty()) {
            void* p = pool.back();
            pool.pop_back();
            return p;
        }
        return ::operator new(cls* kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    size_t cls = (size + kGranule - 1) / kGranule;
    if (DRIFTWOOD_POOL_FRAMES && cls < kPooledClasses) {
        poolFor(cls).push_back(p);
        return;
    }
    ::operator delete(p);
}

void WaitBase::suspendOn(coro::coroutine_handle<Routine::promise_type> h, WaitKind kind,
                         double seconds, bool (*test)(const void*), const void* context) {
    auto& promise = h.promise();
    promise.scheduler->suspend(promise.slot, kind, seconds, test, context);
}

// --- scheduler -------------------------------------------------------------------------------
RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_)
        if (s.used && s.handle) s.handle.destroy();
}

RoutineId RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
        // Every slot waits at most once: queues sized to the slots never grow during a frame.
        if (dueScratch_.capacity() < slots_.capacity()) {
            for (auto* list : {&nextFrame_, &conditions_, &dueScratch_})
                list->reserve(slots_.capacity());
        }
    }
    Slot& s = slots_[index];
    s.handle = handle;
    s.owner.reset(owner);
    s.ownerKey = owner;
    s.generation++;
    s.kind = WaitKind::None;
    s.used = true;
    s.resuming = false;
    s.stopRequested = false;
    s.ownerPrev = kNone;
    s.ownerNext = kNone;
    if (owner) {
        s.ownerNext = owner->routineHead_;
        if (s.ownerNext != kNone) slots_[s.ownerNext].ownerPrev = index;
        owner->routineHead_ = index;
    }
    handle.promise().scheduler = this;
    handle.promise().slot = index;
    ++active_;
    RoutineId id{index, s.generation};
    resume(index);
    return id;
}

void RoutineScheduler::resume(uint32_t index) {
    RoutineScheduler* outer = current_;
    current_ = this;
    slots_[index].resuming = true;
    slots_[index].kind = WaitKind::None;
    Routine::Handle h = slots_[index].handle;
    h.resume();
    current_ = outer;
    // The vector may have grown while the routine ran: index again.
    Slot& s = slots_[index];
    s.resuming = false;
    if (h.done() || s.stopRequested || s.kind == WaitKind::None) release(index);
}

void RoutineScheduler::suspend(uint32_t index, WaitKind kind, double seconds,
                               bool (*test)(const void*), const void* context) {
    Slot& s = slots_[index];
    s.kind = kind;
    s.test = test;
    s.context = context;
    s.frameQueued = time_.frameCount;
    s.sequence = ++sequence_;
    if (s.stopRequested) return;      // ends as soon as this step returns
    if (!(seconds > 0)) seconds = 0;  // negative and NaN waits last one frame
    Waiter w{s.sequence, index};
    switch (kind) {
        case WaitKind::ScaledSeconds:
            s.wakeAt = time_.time + seconds;
            link(index, 1);
            break;
        case WaitKind::UnscaledSeconds:
            s.wakeAt = time_.unscaledTime + seconds;
            link(index, 2);
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back(w);
            break;
        case WaitKind::Condition:
            conditions_.push_back(w);
            break;
        case WaitKind::None:
            break;
    }
}

void RoutineScheduler::link(uint32_t index, uint8_t wheel) {
    Wheel& wh = wheels_[wheel - 1];
    Slot& s = slots_[index];
    // Never behind the cursor, so the bucket is walked again no later than the next frame.
    int64_t b = std::max(int64_t(s.wakeAt * kBucketsPerSecond), wh.cursor);
    s.bucket = uint32_t(b & (kWheelSize - 1));
    s.wheel = wheel;
    s.wheelPrev = kNone;
    s.wheelNext = wh.heads[s.bucket];
    if (s.wheelNext != kNone) slots_[s.wheelNext].wheelPrev = index;
    wh.heads[s.bucket] = index;
}

void RoutineScheduler::unlink(uint32_t index) {
    Slot& s = slots_[index];
    if (s.wheel == 0) return;
    Wheel& wh = wheels_[s.wheel - 1];
    if (s.wheelPrev != kNone)
        slots_[s.wheelPrev].wheelNext = s.wheelNext;
    else
        wh.heads[s.bucket] = s.wheelNext;
    if (s.wheelNext != kNone) slots_[s.wheelNext].wheelPrev = s.wheelPrev;
    s.wheelPrev = s.wheelNext = kNone;
    s.wheel = 0;
}

void RoutineScheduler::unlinkOwner(uint32_t index) {
    Slot& s = slots_[index];
    if (s.ownerPrev != kNone)
        slots_[s.ownerPrev].ownerNext = s.ownerNext;
    else if (Component* owner = s.owner.get(); owner && owner->routineHead_ == index)
        owner->routineHead_ = s.ownerNext;
    if (s.ownerNext != kNone) slots_[s.ownerNext].ownerPrev = s.ownerPrev;
    s.ownerPrev = s.ownerNext = kNone;
}

void RoutineScheduler::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (s.resuming) {
        // Stopped from inside its own step: it ends when the step returns.
        s.stopRequested = true;
        return;
    }
    unlinkOwner(index);
    unlink(index);
    Routine::Handle h = s.handle;
    s.handle = {};
    s.used = false;
    s.stopRequested = false;
    s.kind = WaitKind::None;
    s.owner.reset();
    s.ownerKey = nullptr;
    s.generation++;
    free_.push_back(index);
    --active_;
    if (h) h.destroy();
}

void RoutineScheduler::stop(RoutineId id) {
    if (!running(id)) return;
    release(id.slot);
}

bool RoutineScheduler::running(RoutineId id) const {
    if (id.slot >= slots_.size()) return false;
    const Slot& s = slots_[id.slot];
    return s.used && !s.stopRequested && s.generation == id.generation;
}

void RoutineScheduler::stopAll(const Component* owner) {
    if (!owner) return;
    uint32_t i = owner->routineHead_;
    while (i != kNone) {
        uint32_t next = slots_[i].ownerNext;
        release(i);
        i = next;
    }
}

void RoutineScheduler::invoke(Component* owner, std::function<void()> call, float seconds) {
    if (owner) ++owner->invokeCount_;
    invokes_.push_back({Ref<Component>(owner), owner, time_.time + double(seconds),
                        time_.frameCount, ++sequence_, std::move(call)});
}

void RoutineScheduler::cancelInvokes(const Component* owner) {
    if (!owner || owner->invokeCount_ == 0) return;
    std::erase_if(invokes_, [&](const Invoke& i) { return i.ownerKey == owner; });
    // Calls already taken out for this frame's run are skipped too.
    for (auto& i : invokeScratch_)
        if (i.ownerKey == owner) i.owner.reset();
    const_cast<Component*>(owner)->invokeCount_ = 0;
}

void RoutineScheduler::collectTimed(uint8_t wheel, double now) {
    Wheel& wh = wheels_[wheel - 1];
    const int64_t to = std::max(int64_t(now * kBucketsPerSecond), wh.cursor);
    // From the bucket last collected (it may hold waits due later within it) to now's bucket;
    // one full turn at most. Waits due a turn or more later stay where they are.
    const int64_t buckets = std::min<int64_t>(to - wh.cursor + 1, kWheelSize);
    for (int64_t b = wh.cursor; b < wh.cursor + buckets; ++b) {
        uint32_t i = wh.heads[size_t(b & (kWheelSize - 1))];
        while (i != kNone) {
            Slot& s = slots_[i];
            const uint32_t next = s.wheelNext;
            // Never in the frame it began waiting.
            if (s.wakeAt <= now && s.frameQueued < time_.frameCount) {
                unlink(i);
                dueScratch_.push_back({s.sequence, i});
            }
            i = next;
        }
    }
    wh.cursor = to;
}

void RoutineScheduler::collectListed(std::vector<Waiter>& list, bool conditions) {
    // Conditions run game code, which may start routines that wait here: index, never iterate.
    const size_t n = list.size();
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        Waiter w = list[i];
        if (!current(w)) continue;
        const Slot& s = slots_[w.slot];
        bool due = s.frameQueued < time_.frameCount && (!conditions || s.test(s.context));
        if (due)
            dueScratch_.push_back(w);
        else
            list[out++] = w;
    }
    for (size_t i = n; i < list.size(); ++i) list[out++] = list[i];
    list.resize(out);
}

void RoutineScheduler::update() {
    dueScratch_.clear();
    if (active_ > 0) {
        collectTimed(1, time_.time);
        collectTimed(2, time_.unscaledTime);
        collectListed(nextFrame_, false);
        collectListed(conditions_, true);
    }
    if (dueScratch_.size() > 1)
        std::sort(dueScratch_.begin(), dueScratch_.end(),
                  [](const Waiter& a, const Waiter& b) { return a.sequence < b.sequence; });
    for (size_t k = 0; k < dueScratch_.size(); ++k) {
        const Waiter w = dueScratch_[k];
        // An earlier routine of this frame may have stopped this one (and its slot be reused).
        if (!current(w)) continue;
        if (!slots_[w.slot].owner) {
            release(w.slot);
            continue;
        }
        resume(w.slot);
    }
    dueScratch_.clear();
    runInvokes();
}

void RoutineScheduler::runInvokes() {
    if (invokes_.empty()) return;
    invokeScratch_.clear();
    size_t out = 0;
    for (size_t k = 0; k < invokes_.size(); ++k) {
        Invoke& inv = invokes_[k];
        // Calls made in this frame wait at least until the next one.
        if (inv.frameQueued < time_.frameCount && time_.time >= inv.at)
            invokeScratch_.push_back(std::move(inv));
        else if (out != k)
            invokes_[out++] = std::move(inv);
        else
            ++out;
    }
    invokes_.erase(invokes_.begin() + ptrdiff_t(out), invokes_.end());
    std::sort(invokeScratch_.begin(), invokeScratch_.end(), [](const Invoke& a, const Invoke& b) {
        return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
    });
    // Calls made by these calls go to invokes_, so the scratch list does not grow meanwhile.
    for (size_t k = 0; k < invokeScratch_.size(); ++k) {
        Component* owner = invokeScratch_[k].owner.get();
        if (!owner) continue;
        if (owner->invokeCount_ > 0) --owner->invokeCount_;
        invokeScratch_[k].call();
    }
    invokeScratch_.clear();
}

}  // namespace engine
