// Timed input for headless runs: a JSON array of steps {"t": seconds, "pointer": bool,
// "joystick": [x, y]}; each step holds from its game time t until the next one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace app {

struct InputStep {
    double t = 0;
    bool pointer = false;
    std::optional<engine::Vec2> joystick;
};

class InputScript {
  public:
    /// Reads and checks a script; on a problem returns false with a message naming the step.
    bool load(const std::string& file, std::string& error);
    bool parse(const std::string& text, std::string& error);
    /// The step in force at game time t (null before the first).
    const InputStep* at(double t) const;
    size_t size() const { return steps_.size(); }

  private:
    std::vector<InputStep> steps_;
};

}  // namespace app
