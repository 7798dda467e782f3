// The game's wall clock. A window or page reads the system clock; headless runs read a fixed
// moment plus the game time so that they stay byte-identical; `--now SECONDS` pins the start
// on every front end (the clock then runs on with the game time).
#pragma once

#include <optional>

#include "engine/platform/services.h"

namespace engine {
class World;
}

namespace app {

class GameClock : public engine::WallClock {
  public:
    /// The moment a headless run without --now starts at (2027-01-15 08:00 UTC).
    static constexpr double kHeadlessStart = 1800000000.0;

    /// `start`: the --now value; without it a headless clock starts at kHeadlessStart and a
    /// window's clock is the system's.
    GameClock(std::optional<double> start, bool headless);
    /// The world whose unscaled game time a pinned clock adds (null: the pinned start alone).
    void attach(const engine::World* world) { world_ = world; }
    double nowUtc() const override;

  private:
    std::optional<double> start_;
    const engine::World* world_ = nullptr;
};

}  // namespace app
