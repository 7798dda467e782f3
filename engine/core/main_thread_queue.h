// Work handed to the main thread by other threads (a platform host answering on a thread of its
// own, for example). The world drains the queue at the start of each frame, so what is posted
// runs on the main thread, in the order posted, before anything else of that frame.
//
// A producer that knows answers are coming can announce them with expect(); the next drain then
// waits until each announcement is fulfilled, so the answers land on a fixed frame however the
// producer's thread is scheduled (headless runs use this to stay reproducible).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    /// Any thread. Ignored once the queue is closed.
    void post(std::function<void()> work);
    /// Any thread: announces work that will be posted; the next drain waits for fulfil().
    void expect();
    /// Any thread: the announced work has been posted (or will not come).
    void fulfil();
    /// Main thread: waits for announced work (up to a safety limit of real time, with a warning
    /// when it runs out), then runs everything posted so far. Work posted while draining runs
    /// at the next drain. Allocates nothing when there is nothing to run.
    void drain();
    /// Drops what is queued; later posts are ignored and drains no longer wait.
    void close();
    bool closed() const;
    /// Posted and not yet run.
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable fulfilled_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;
    int expected_ = 0;
    bool closed_ = false;
};

}  // namespace engine
