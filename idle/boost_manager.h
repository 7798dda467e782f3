// Timed income boosts: a whole-number multiplier of the idle income for a fixed countdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
class BoostData;
}  // namespace frame
namespace engine::ui {
class Text;
}

namespace idle {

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

    void OnEnableInit(frame::ReferenceManager* hub);
    /// Shows the current multiplier (and the remaining time of a boost resumed from the save).
    void start() override;
    /// The countdown, in game seconds: each frame takes its scaled time off the remaining time.
    void update() override;

    /// Starts (or restarts) a boost multiplying the income by `multiply`.
    void BoostGame(int32_t multiply);
    /// "x" and the value as a general number (x2, x1.5).
    void SetBoostAmount(float value);
    void SetBoostTimeText(float value);
    /// Seconds within the minute (two digits at least), a colon, thousandths (three digits at
    /// least): 75.25 -> "15:250". The whole minutes are dropped.
    static std::string FormatTime(float time);
    /// FormatTime into `out` (at least 32 chars); returns the length. Allocates nothing.
    static size_t FormatTimeInto(float time, char* out, size_t size);
};

}  // namespace idle
