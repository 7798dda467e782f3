// Turns the fingers on a touch screen into the game's one pointer. The first finger down is the
// pointer; other fingers wait. When it lifts, the pointer is released where it lifted, for one
// frame, and a finger still down then takes over as a new press. A touch that begins and ends
// between two frames still presses for one frame and releases on the next. Positions are as the
// events give them (SDL: 0..1 of the window).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace app {

class TouchPointer {
  public:
    TouchPointer() { fingers_.reserve(10); }

    void down(int64_t id, engine::Vec2 position);
    void move(int64_t id, engine::Vec2 position);
    void up(int64_t id, engine::Vec2 position);

    struct State {
        bool active = false;  ///< A finger drives the pointer this frame (else the mouse may).
        bool down = false;
        engine::Vec2 position{0, 0};
    };
    /// Once per frame, after the frame's events.
    State frame();

  private:
    struct Finger {
        int64_t id;
        engine::Vec2 position;
        bool lifted;
    };
    Finger* find(int64_t id);

    std::vector<Finger> fingers_;  // in the order they touched
    bool hasPrimary_ = false;
    int64_t primary_ = 0;
    bool reportedDown_ = false;  // the primary finger was reported down on an earlier frame
};

}  // namespace app
