// Game clock: scaled and unscaled time, deltas, the fixed step and the frame counter.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    /// Seconds of scaled game time since start (double so long runs keep their precision).
    double time = 0.0;
    double unscaledTime = 0.0;
    /// Scaled time of the fixed (physics) clock; advances in fixedDeltaTime steps.
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    /// Upper bound of one frame's scaled delta, so a long stall does not run hundreds of ticks.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Frames since start (the first frame is 1 while it runs).
    int64_t frameCount = 0;
    /// True while physics ticks run, so code can ask which step it is in.
    bool inFixedStep = false;
    /// The step of the current tick: fixedDeltaTime inside physics ticks, else deltaTime.
    float currentDelta() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

}  // namespace engine
