// Editor-bound events: a list of callbacks, set up from content (target object, component,
// operation, optional constant argument) and from code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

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
    const std::string& description(size_t i) const { return listeners_[i].description; }

private:
    struct Listener {
        uint32_t id;
        Callback callback;
        std::string description;
    };
    std::vector<Listener> listeners_;
    uint32_t nextId_ = 1;
};

/// A typed multicast list for code-only notifications.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;
    uint32_t add(Callback cb) {
        items_.push_back({next_, std::move(cb)});
        return next_++;
    }
    void remove(uint32_t id) { std::erase_if(items_, [&](const Item& i) { return i.id == id; }); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    void operator()(Args... args) const {
        auto copy = items_;
        for (auto& i : copy) i.cb(args...);
    }

private:
    struct Item {
        uint32_t id;
        Callback cb;
    };
    std::vector<Item> items_;
    uint32_t next_ = 1;
};

}  // namespace engine
