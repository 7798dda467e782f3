// Opens the idle windows and shows the balance with its change label.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
}  // namespace frame

namespace engine {
class SceneObject;
namespace ui {
class Text;
class Image;
class Window;
}  // namespace ui
}  // namespace engine

namespace ui {

class CD_Panel;

class WindowManager : public engine::Component, public frame::SingleInstance<WindowManager> {
  public:
    static constexpr const char* kFallbackName = "WindowManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    // --- money ---------------------------------------------------------------------------------
    frame::RD_IdleData* data = nullptr;
    /// Shows the balance.
    engine::Ref<engine::ui::Text> moneyText;
    /// Shows the amount of the last change, shaking and changing colour.
    engine::Ref<engine::ui::Text> moneyStateText;

    // --- windows -------------------------------------------------------------------------------
    CD_Panel* panelData = nullptr;
    engine::Ref<engine::ui::Window> RandomRewardWindow;
    engine::Ref<engine::ui::Window> StatsWindow;
    engine::Ref<engine::ui::Window> SettingsWindow;
    engine::Ref<engine::ui::Window> BoostWindow;
    engine::Ref<engine::ui::Window> WorldWindow;
    engine::Ref<engine::ui::Window> BuildWindow;
    engine::Ref<engine::ui::Window> UpgradeWindow;
    /// Images that show the game's logo.
    std::vector<engine::Ref<engine::ui::Image>> gameLogos;
    /// Where the reward buttons are placed.
    engine::Ref<engine::SceneObject> rewardButtonsContainer;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);

    /// Display only: the balance, then the change label in green ("$" + amount).
    void IncreaseMoney(int32_t amount);
    /// Display only: the balance, then the change label in red ("$" + amount, no sign).
    void DecreaseMoney(int32_t amount);
    /// The tap-for-money button.
    void IdleButton();
    /// Writes the balance into moneyText ("$" and one decimal).
    void SetMoneyText();
    /// Shows the balance from the first frame on, and whenever it changed by other means than
    /// the money operations (restored from the save, a level loaded).
    void update() override;

    void OpenRandomRewardWindow();
    void OpenStatsWindow();
    void OpenSettingsWindow();
    void OpenBoostWindow();
    void OpenWorldWindow();
    void OpenBuildWindow();
    void OpenUpgradeWindow();
    /// Every image of gameLogos shows the logo of panelData.
    void SetGameLogo();

    /// "$" + `money` fixed-point with one decimal, "." separator, no grouping, whatever the
    /// locale; written into `buffer` (at least kMoneyBufferSize bytes), no allocation.
    static constexpr size_t kMoneyBufferSize = 352;
    static std::string_view FormatMoney(double money, char* buffer);
    /// "$" + `amount` in plain decimal; `buffer` holds at least 24 bytes.
    static std::string_view FormatAmount(int64_t amount, char* buffer);

  private:
    void showChange(int32_t amount, bool gain);
    /// The balance moneyText shows (NaN: not written yet).
    double shownMoney_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace ui
