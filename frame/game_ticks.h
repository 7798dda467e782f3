// Counters that step by fixed amounts (the idle income, the reward timer, the five-count
// giver's timer, the drone's countdown, the loader's count) were tuned for 60 frames a game
// second. They step by game time at that rate, so a game minute counts the same at 30, 60 or
// 120 frames a second, and a steady 60 frames a second steps them once a frame as before.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/time.h"

namespace frame {

/// Steps a second of the counters tuned as "so much per frame": one per 1/60 game second.
inline constexpr double kTicksPerSecond = 60.0;

/// How many periods of 1/`perSecond` game seconds end within the current frame: 0 on most
/// frames of a fast display, several on a slow one. Counted on the game clock itself (whole
/// periods since the game began), so the part of a period that one frame leaves over is carried
/// into the next, and the periods fall where the frames fell at 60 frames a second (a step of
/// six a second on every 10th frame of the frame counter). A paused clock steps nothing.
inline int64_t ticksThisFrame(const engine::Time& time, double perSecond) {
    // A period that ends within a millionth of one of the frame's end belongs to this frame:
    // the clock's sum of float steps must not push a step that falls on a frame to the next.
    constexpr double kSlack = 1e-6;
    const double now = std::floor(time.time * perSecond + kSlack);
    const double before = std::floor((time.time - double(time.deltaTime)) * perSecond + kSlack);
    return now > before ? int64_t(now - before) : 0;
}

/// Steps of 1/60 game second within the current frame.
inline int64_t ticksThisFrame(const engine::Time& time) {
    return ticksThisFrame(time, kTicksPerSecond);
}

}  // namespace frame
