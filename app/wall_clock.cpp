/*
 * The constructor settles the time source: once start_ holds a value, nowUtc builds on it and
 * never reads the system clock.
 */
#include "app/wall_clock.h"

#include <chrono>

#include "engine/scene/world.h"

namespace app {

GameClock::GameClock(std::optional<double> start, bool headless) : start_(start) {
    if (!start_ && headless) start_ = kHeadlessStart;
}

double GameClock::nowUtc() const {
    if (start_) return *start_ + (world_ ? double(world_->time().unscaledTime) : 0.0);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

}  // namespace app
