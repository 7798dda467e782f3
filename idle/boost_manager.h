// Timed income boosts: a whole-number multiplier of the idle income for a fixed countdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
class BoostData;
}  // namespace frame
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace idle {

/// One boost the boost window offers: its factor, its button and the button's label.
struct BoostOffer {
    int32_t factor = 2;
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::Text> label;
};

class BoostManager : public engine::Component {
  public:
    /// The multiplier as last seen by a running boost manager, for the run's report (the
    /// scene is gone by the time the report is written). Negative until one ran.
    static inline float reportedBoost = -1.0f;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::RD_IdleData* data = nullptr;
    frame::BoostData* boostData = nullptr;
    /// Authored; not used.
    const engine::Template* BoostInfoPrefab = nullptr;
    engine::Ref<engine::ui::Text> boostTimeText;
    engine::Ref<engine::ui::Text> currentBoostAmount;
    /// Factors up to this one start at a press; a higher one only after a watched video.
    int32_t freeFactor = 2;
    /// The boost window's buttons.
    std::vector<BoostOffer> offers;
    /// The time label without a boost.
    std::string idleText = "未加速";
    /// Button labels: a free boost, one for a video, the boost that runs.
    std::string useText = "使用";
    std::string videoText = "看视频";
    std::string runningText = "加速中";

    void OnEnableInit(frame::ReferenceManager* hub);
    /// Shows the current multiplier (and the remaining time of a boost resumed from the save).
    void start() override;
    /// The countdown, in game seconds: each frame takes its scaled time off the remaining time.
    void update() override;

    /// Starts a boost multiplying the income by `multiply`: at once up to freeFactor, else once
    /// a rewarded video has been watched to its end. Ignored while a boost runs or a video for
    /// one is on.
    void BoostGame(int32_t multiply);
    /// The host's answer to the video of a boost: only a success starts it.
    void OnVideoResult(int32_t multiply, bool watched);
    /// "x" and the value as a general number (x2, x1.5).
    void SetBoostAmount(float value);
    void SetBoostTimeText(float value);
    /// The remaining time as minutes and seconds ("1:05", "0:59"), never below "0:00".
    static std::string FormatTime(float time);
    /// FormatTime into `out` (at least 32 chars); returns the length. Allocates nothing.
    static size_t FormatTimeInto(float time, char* out, size_t size);
    /// A video was asked for and its answer has not come (for at most kVideoWaitSeconds).
    bool videoPending() const;
    /// Game seconds after which a video the host never answered no longer blocks the buttons.
    static constexpr double kVideoWaitSeconds = 60.0;

  private:
    void startBoost(int32_t multiply);
    /// The offers' buttons and labels for the boost as it stands, and the time label.
    void showOffers();
    double videoAskedAt_ = -1.0;
};

}  // namespace idle
