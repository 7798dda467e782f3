/*
 * Turns the tag of a scene object into a button kind through a fixed table when the component
 * starts.
 */
#include "idle/upgrade_button.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace idle {

bool UpgradeButton::typeForTag(const std::string& tag, ButtonType& out) {
    // Solar_Upgrade and BuyIsland have no entry here, so no tag selects them.
    static constexpr std::array<std::pair<std::string_view, ButtonType>, 7> kTags{{
        {"left_solar_activate", ButtonType::Left_Solar_Activate},
        {"right_solar_activate", ButtonType::Right_Solar_Activate},
        {"boats_activate", ButtonType::Boats_Activate},
        {"wind_upgrade", ButtonType::Wind_Turbine_Upgrade},
        {"battery_upgrade", ButtonType::Battery_Upgrade},
        {"collect_battery", ButtonType::Collect_Battery},
        {"drone", ButtonType::Drone},
    }};
    for (const auto& [name, type] : kTags)
        if (tag == name) {
            out = type;
            return true;
        }
    // The output is left untouched without a match; start ignores the result and relies on this to
    // keep the authored buttonType.
    return false;
}

void UpgradeButton::start() {
    const std::string& tag = object()->tag();
    engine::log::info(tag);
    typeForTag(tag, buttonType);
    engine::log::info(tag);
}

}  // namespace idle
