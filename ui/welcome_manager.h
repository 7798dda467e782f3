// Welcome and rating hooks of the interface shell. Neither has visible behaviour.
#pragma once

#include <chrono>

#include "engine/scene/component.h"

namespace ui {

class WelcomeManager : public engine::Component {
  public:
    /// Nothing fills or reads these.
    std::chrono::sys_days currentDate{};
    std::chrono::sys_days oldDate{};

    /// Writes a fixed date-difference example to the log.
    void start() override;
};

class RatingManager : public engine::Component {};

}  // namespace ui
