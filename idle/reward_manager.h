// Random rewards: a timer that fills on frame ticks adds pending money rewards, each shown as a
// button in the row of reward buttons; a button opens the reward window, whose collect button
// pays the reward into the balance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
class RewardData;
}  // namespace frame
namespace engine {
class Template;
class SceneObject;
namespace ui {
class Text;
class Window;
}  // namespace ui
}  // namespace engine

namespace idle {

class RewardManager : public engine::Component, public frame::SingleInstance<RewardManager> {
  public:
    static constexpr const char* kFallbackName = "RewardManager";
    /// What every reward is worth.
    static constexpr int32_t kRewardValue = 5000;
    /// Timer units added every 1/60 game second.
    static constexpr float kTimerStep = 0.01f;
    /// Pending rewards as last seen by a running manager, for the run's report. Negative until
    /// one ran.
    static inline int32_t reportedPending = -1;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::RD_IdleData* data = nullptr;
    frame::RewardData* rewardData = nullptr;
    engine::Ref<engine::ui::Text> rewardText;
    const engine::Template* rewardButtonPrefab = nullptr;
    engine::Ref<engine::ui::Window> rewardWindow;
    /// The window's collect button: offered only while a pending reward is on show.
    engine::Ref<engine::SceneObject> collectButton;
    /// The amount label's text with nothing pending.
    std::string noRewardText = "暂无奖励";
    /// The reward shown in the window.
    int32_t currentRewardNo = 0;
    /// The amount of each pending reward, in order of appearance.
    std::vector<int32_t> RewardItems;
    /// The reward buttons, parallel to RewardItems.
    std::vector<engine::Ref<engine::SceneObject>> RewardButtons;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// The reward timer: kTimerStep for every 1/60 game second of the frame.
    void update() override;

    /// Called by the start screen loader once it raised loadReward: restores the buttons.
    void Initialize();
    /// Makes the buttons of the rewards pending from the last run that have none yet, so there
    /// is one button per pending reward (the count is unchanged; a negative one reads as 0).
    void RewardButtonsLoad();
    /// Shows reward `rewardNo` in the reward window (a reward that is not pending is ignored).
    void CheckReward(int32_t rewardNo);
    /// The collect button: pays the reward shown and removes its button. Does nothing unless a
    /// pending reward is on show in the open window.
    void CollectRewardButton();
    /// The HUD's reward button: the window on the newest pending reward, or, with none
    /// pending, saying so without a collect button.
    void OpenRewardWindow();

    /// Whether the window currently shows a pending reward opened through CheckReward.
    bool rewardShown() const { return shown_; }

  private:
    void addRewardButton();
    /// The reward a button opens: the newest pending one.
    void openNewestReward();
    bool shown_ = false;
};

}  // namespace idle
