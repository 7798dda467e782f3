/*
 * Forwards to the shared listener list, which marks listeners dead on removal and frees them once
 * no run is active.
 */
#include "engine/scene/event.h"

namespace engine {

uint32_t Event::addListener(Callback callback, std::string description) {
    return listeners_.add(std::move(callback), std::move(description));
}

void Event::removeListener(uint32_t id) {
    listeners_.remove(id);
}

void Event::removeAllListeners() {
    listeners_.clear();
}

void Event::invoke() const {
    listeners_.run();
}

}  // namespace engine
