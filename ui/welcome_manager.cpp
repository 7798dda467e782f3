/*
 * Logs the number of days between two fixed calendar dates when the component starts.
 */
#include "ui/welcome_manager.h"

#include <string>

#include "engine/core/log.h"

namespace ui {

void WelcomeManager::start() {
    using namespace std::chrono;
    constexpr sys_days earlier = year{2024} / January / 1;
    constexpr sys_days later = year{2024} / March / 1;
    // Gives 60: 31 days of January plus 29 of February in a leap year.
    const auto days = (later - earlier).count();
    engine::log::info("WelcomeManager: 2024-01-01 to 2024-03-01 is " + std::to_string(days) +
                      " days");
}

}  // namespace ui
