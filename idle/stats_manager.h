// The statistics window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

/// One line of the statistics window.
struct StatModel {
    std::string title;
    int32_t value = 0;
};

/// The statistics counters; lines 0, 1 and 2 are the taps for money, the money spent on
/// buildings and the money spent on research.
class RD_StatsData : public engine::Asset {
  public:
    std::string statsDescription;
    std::vector<StatModel> stats;
};

class StatsManager : public engine::Component, public frame::SingleInstance<StatsManager> {
  public:
    static constexpr const char* kFallbackName = "StatsManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Refreshes the value label of line `id`.
    void LoadSpesificStat(int32_t id);
};

}  // namespace idle
