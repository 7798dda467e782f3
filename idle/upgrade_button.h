// A tappable object on the island that stands for a world upgrade; its kind comes from its
// scene object's tag. Taps are received and do nothing yet.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class GameMechanic;
}

namespace engine::ui {
class Window;
}

namespace idle {

class UpgradeButton : public engine::Component {
  public:
    enum class ButtonType : int32_t {
        Left_Solar_Activate = 0,
        Right_Solar_Activate = 1,
        Boats_Activate = 2,
        Wind_Turbine_Upgrade = 3,
        Battery_Upgrade = 4,
        Solar_Upgrade = 5,
        Collect_Battery = 6,
        Drone = 7,
        BuyIsland = 8,
    };

    /// Kept, not used.
    engine::Ref<frame::GameMechanic> gameMechanic;
    /// Kept, not used.
    engine::Ref<engine::ui::Window> leanWindow;
    /// Kept, not used.
    std::string currentBattery;
    /// Authored; replaced at start when the tag names a kind.
    ButtonType buttonType = ButtonType::Left_Solar_Activate;

    /// Logs the tag, sets buttonType from it (exact, case-sensitive match), logs it again.
    void start() override;
    /// A tap on the object: no action.
    void OnMouseDown() {}

    /// The kind a tag stands for; false for any other tag.
    static bool typeForTag(const std::string& tag, ButtonType& out);
};

}  // namespace idle
