#include "engine/scene/event.h"

namespace engine {

uint32_t Event::addListener(Callback callback, std::string description) {
    listeners_.push_back({nextId_, std::move(callback), std::move(description)});
    return nextId_++;
}

void Event::removeListener(uint32_t id) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == id; });
}

void Event::removeAllListeners() { listeners_.clear(); }

void Event::invoke() const {
    // A copy, so callbacks may add or remove listeners (or destroy the owner) safely.
    if (listeners_.empty()) return;
    std::vector<Callback> calls;
    calls.reserve(listeners_.size());
    for (auto& l : listeners_) calls.push_back(l.callback);
    for (auto& c : calls) c();
}

}  // namespace engine
