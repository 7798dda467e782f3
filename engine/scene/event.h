// Editor-bound events: a list of callbacks, set up from content (target object, component,
// operation, optional constant argument) and from code.
//
// Invoking allocates nothing: callbacks live in stable heap cells, so a callback may add or
// remove listeners (itself included) while the list runs. Listeners added during a run are
// first called on the next one; listeners removed during a run are not called again. The list
// itself must outlive a run (scene objects are destroyed at the end of the frame, so it does).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
/// Listener storage shared by Event and Signal.
template <class Callback>
class ListenerList {
  public:
    ListenerList() = default;
    ListenerList(const ListenerList& o) { copyFrom(o); }
    ListenerList& operator=(const ListenerList& o) {
        if (this != &o) {
            items_.clear();
            copyFrom(o);
        }
        return *this;
    }
    ListenerList(ListenerList&&) noexcept = default;
    ListenerList& operator=(ListenerList&&) noexcept = default;

    uint32_t add(Callback cb, std::string description) {
        items_.push_back(
            std::make_unique<Item>(Item{next_, std::move(cb), std::move(description), true}));
        ++live_;
        return next_++;
    }
    void remove(uint32_t id) {
        for (auto& i : items_)
            if (i->id == id && i->alive) kill(*i);
        prune();
    }
    void clear() {
        for (auto& i : items_)
            if (i->alive) kill(*i);
        prune();
    }
    size_t size() const { return live_; }
    /// Description of the i-th live listener.
    const std::string& description(size_t index) const {
        for (auto& i : items_)
            if (i->alive && index-- == 0) return i->description;
        static const std::string none;
        return none;
    }
    template <class... Args>
    void run(Args&... args) const {
        if (items_.empty()) return;
        Guard guard{*this};
        const size_t n = items_.size();
        for (size_t k = 0; k < n; ++k) {
            Item* item = items_[k].get();  // stable even if items_ grows meanwhile
            if (item->alive) item->cb(args...);
        }
    }

  private:
    struct Item {
        uint32_t id;
        Callback cb;
        std::string description;
        bool alive;
    };
    struct Guard {
        const ListenerList& list;
        explicit Guard(const ListenerList& l) : list(l) { ++list.depth_; }
        ~Guard() {
            if (--list.depth_ == 0) const_cast<ListenerList&>(list).prune();
        }
    };
    void kill(Item& i) {
        i.alive = false;
        --live_;
        dirty_ = true;
    }
    // Frees removed listeners once no run is under way (a running callback may be one of them).
    void prune() {
        if (depth_ > 0 || !dirty_) return;
        std::erase_if(items_, [](const std::unique_ptr<Item>& i) { return !i->alive; });
        dirty_ = false;
    }
    void copyFrom(const ListenerList& o) {
        live_ = 0;
        for (auto& i : o.items_)
            if (i->alive) {
                items_.push_back(std::make_unique<Item>(*i));
                ++live_;
            }
        next_ = o.next_;
        dirty_ = false;
    }
    std::vector<std::unique_ptr<Item>> items_;
    size_t live_ = 0;
    uint32_t next_ = 1;
    bool dirty_ = false;
    mutable int depth_ = 0;
};
}  // namespace detail

class Event {
  public:
    using Callback = std::function<void()>;

    /// Adds a callback; returns an id for removal.
    uint32_t addListener(Callback callback, std::string description = {});
    void removeListener(uint32_t id);
    void removeAllListeners();
    /// Calls every callback in the order added. Callbacks added while invoking run next time.
    void invoke() const;
    size_t listenerCount() const { return listeners_.size(); }
    const std::string& description(size_t i) const { return listeners_.description(i); }

  private:
    detail::ListenerList<Callback> listeners_;
};

/// A typed multicast list for code-only notifications.
template <class... Args>
class Signal {
  public:
    using Callback = std::function<void(Args...)>;
    uint32_t add(Callback cb) { return items_.add(std::move(cb), {}); }
    void remove(uint32_t id) { items_.remove(id); }
    bool empty() const { return items_.size() == 0; }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    void operator()(Args... args) const { items_.run(args...); }

  private:
    detail::ListenerList<Callback> items_;
};

}  // namespace engine
