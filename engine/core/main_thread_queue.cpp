/*
 * Collects callables from other threads under a mutex and runs them on the thread that calls
 * drain(). Counting announced work lets drain() block until the count returns to zero, the queue
 * closes or the limit passes. A producer must post before it calls fulfil(), or drain() can wake
 * and miss the work.
 */
#include "engine/core/main_thread_queue.h"

#include <chrono>

#include "engine/core/log.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    queued_.push_back(std::move(work));
}

void MainThreadQueue::expect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closed_) ++expected_;
}

void MainThreadQueue::fulfil() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (expected_ > 0) --expected_;
    }
    fulfilled_.notify_all();
}

void MainThreadQueue::drain() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (expected_ > 0) {
            // A safety limit only: a producer that never answers must not hang the game.
            constexpr auto kLimit = std::chrono::seconds(10);
            if (!fulfilled_.wait_for(lock, kLimit, [this] { return expected_ <= 0 || closed_; })) {
                // Forgets the missing answers, so later drains do not wait for them again.
                expected_ = 0;
                lock.unlock();
                log::warning("main-thread queue: announced work did not arrive in time");
                lock.lock();
            }
        }
        if (queued_.empty()) return;
        running_.swap(queued_);
    }
    // The lock is released here, so running work may call post() without deadlock; its item goes
    // to queued_, not into the vector being iterated.
    for (auto& work : running_) work();
    running_.clear();
}

void MainThreadQueue::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        expected_ = 0;
        queued_.clear();
    }
    fulfilled_.notify_all();
}

bool MainThreadQueue::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size();
}

}  // namespace engine
