// Turns the fingers on a touch screen into the game's one pointer, as edges on the platform
// input (which latches them per frame, so a touch that begins and ends between two frames still
// presses and releases). The first finger down is the pointer; other fingers wait. When it
// lifts, the pointer is released where it lifted, and a finger still down then takes over as a
// new press (which the input gives a frame of its own). Positions are as the events give them
// (SDL: 0..1 of the window) and reach the input scaled by `setScale` (the drawable size).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class ScriptedInput;
}

namespace app {

class TouchPointer {
  public:
    explicit TouchPointer(engine::ScriptedInput& input) : input_(&input) { fingers_.reserve(10); }

    /// From event positions to the input's pixels.
    void setScale(engine::Vec2 scale) { scale_ = scale; }
    void down(int64_t id, engine::Vec2 position);
    void move(int64_t id, engine::Vec2 position);
    void up(int64_t id, engine::Vec2 position);
    /// A finger drives the pointer (the mouse then does not).
    bool active() const { return hasPrimary_; }

  private:
    struct Finger {
        int64_t id;
        engine::Vec2 position;
    };
    Finger* find(int64_t id);
    engine::Vec2 scaled(engine::Vec2 p) const { return {p.x * scale_.x, p.y * scale_.y}; }

    engine::ScriptedInput* input_;
    engine::Vec2 scale_{1, 1};
    std::vector<Finger> fingers_;  // in the order they touched
    bool hasPrimary_ = false;
    int64_t primary_ = 0;
};

}  // namespace app
