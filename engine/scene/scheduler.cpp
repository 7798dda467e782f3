#include "engine/scene/scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/scene/component.h"

namespace engine {

// --- coroutine frame pool -------------------------------------------------------------------
namespace {
constexpr size_t kGranule = 64;
constexpr size_t kPooledClasses = 64;  // frames up to 4 KiB are recycled
std::vector<void*>& poolFor(size_t cls) {
    static std::vector<void*> pools[kPooledClasses];
    return pools[cls];
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    size_t cls = (size + kGranule - 1) / kGranule;
    if (cls < kPooledClasses) {
        auto& pool = poolFor(cls);
        if (!pool.empty()) {
            void* p = pool.back();
            pool.pop_back();
            return p;
        }
        return ::operator new(cls * kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    size_t cls = (size + kGranule - 1) / kGranule;
    if (cls < kPooledClasses) {
        poolFor(cls).push_back(p);
        return;
    }
    ::operator delete(p);
}

void WaitBase::suspendOn(std::coroutine_handle<Routine::promise_type> h, WaitKind kind,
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
    }
    Slot& s = slots_[index];
    s.handle = handle;
    s.owner.reset(owner);
    s.ownerKey = owner;
    s.generation++;
    s.kind = WaitKind::None;
    s.used = true;
    s.resuming = false;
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
    if (h.done() || s.kind == WaitKind::None) release(index);
}

void RoutineScheduler::suspend(uint32_t index, WaitKind kind, double seconds,
                               bool (*test)(const void*), const void* context) {
    Slot& s = slots_[index];
    s.kind = kind;
    s.test = test;
    s.context = context;
    s.frameQueued = time_.frameCount;
    s.sequence = ++sequence_;
    if (kind == WaitKind::ScaledSeconds) s.wakeAt = time_.time + seconds;
    if (kind == WaitKind::UnscaledSeconds) s.wakeAt = time_.unscaledTime + seconds;
}

void RoutineScheduler::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (s.resuming) {
        // Stopped from inside its own step: it is destroyed once the step returns.
        s.kind = WaitKind::None;
        return;
    }
    Routine::Handle h = s.handle;
    s.handle = {};
    s.used = false;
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
    return id.slot < slots_.size() && slots_[id.slot].used &&
           slots_[id.slot].generation == id.generation;
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].ownerKey == owner) release(i);
}

void RoutineScheduler::invoke(Component* owner, std::function<void()> call, float seconds) {
    invokes_.push_back(
        {Ref<Component>(owner), owner, time_.time + seconds, ++sequence_, std::move(call)});
    // Invokes due in the frame they are made wait for the next frame: remember the frame in
    // the sequence ordering by comparing against the frame counter at update time.
    invokes_.back().sequence = uint64_t(time_.frameCount) << 32 | (sequence_ & 0xffffffffu);
}

void RoutineScheduler::cancelInvokes(const Component* owner) {
    std::erase_if(invokes_, [&](const Invoke& i) { return i.ownerKey == owner; });
}

bool RoutineScheduler::due(const Slot& s) const {
    if (!s.used || s.resuming || time_.frameCount <= s.frameQueued) return false;
    switch (s.kind) {
        case WaitKind::ScaledSeconds: return time_.time >= s.wakeAt;
        case WaitKind::UnscaledSeconds: return time_.unscaledTime >= s.wakeAt;
        case WaitKind::NextFrame: return true;
        case WaitKind::Condition: return s.test(s.context);
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::update() {
    dueScratch_.clear();
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (due(slots_[i])) dueScratch_.push_back(i);
    std::sort(dueScratch_.begin(), dueScratch_.end(),
              [&](uint32_t a, uint32_t b) { return slots_[a].sequence < slots_[b].sequence; });
    for (size_t k = 0; k < dueScratch_.size(); ++k) {
        uint32_t i = dueScratch_[k];
        Slot& s = slots_[i];
        // An earlier routine of this frame may have stopped or replaced this one.
        if (!s.used || s.resuming || s.kind == WaitKind::None) continue;
        if (!s.owner) {
            release(i);
            continue;
        }
        resume(i);
    }

    if (invokes_.empty()) return;
    const uint64_t frame = uint64_t(time_.frameCount);
    invokeScratch_.clear();
    for (size_t k = 0; k < invokes_.size();) {
        Invoke& inv = invokes_[k];
        if ((inv.sequence >> 32) < frame && time_.time >= inv.at) {
            invokeScratch_.push_back(std::move(inv));
            invokes_.erase(invokes_.begin() + ptrdiff_t(k));
        } else {
            ++k;
        }
    }
    std::sort(invokeScratch_.begin(), invokeScratch_.end(), [](const Invoke& a, const Invoke& b) {
        return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
    });
    for (auto& inv : invokeScratch_)
        if (inv.owner) inv.call();
    invokeScratch_.clear();
}

}  // namespace engine
