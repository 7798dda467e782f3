// The statistics window: one line per named counter of the idle layer, under a description.
// Lines 0, 1 and 2 are kept up to date by the tap-for-money button, the build catalogue and
// research; each caller changes `value` itself and then calls LoadSpesificStat.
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
namespace engine {
class Template;
namespace ui {
class Image;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace idle {

/// One line of the statistics window.
struct StatModel {
    std::string title;
    int32_t value = 0;
    /// Sprite of the line's icon (none: the template's own).
    std::string icon;
};

/// The statistics shown in the window; changed at run time, never saved (each run starts from
/// the authored values). The first three lines are the tap, building and research counters.
class RD_StatsData : public engine::Asset {
  public:
    /// The lines the game itself keeps up to date (indices 0, 1 and 2).
    static constexpr size_t kCounterLines = 3;

    std::string statsDescription;
    std::vector<StatModel> stats;
};

/// On the line template: texts[0] shows the title, texts[1] the value.
class PrefabElements : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ui::Text>> texts;
    /// The line's icon, given the statistic's sprite.
    engine::Ref<engine::ui::Image> icon;
};

class StatsManager : public engine::Component, public frame::SingleInstance<StatsManager> {
  public:
    static constexpr const char* kFallbackName = "StatsManager";

    engine::Ref<frame::ReferenceManager> referenceManager;
    RD_StatsData* statsData = nullptr;
    engine::Ref<engine::ui::RectTransform> statsContainer;
    const engine::Template* statsPrefab = nullptr;
    engine::Ref<engine::ui::Text> statsDescriptionText;
    /// The value labels of the lines, by line index; empty until the lines are made.
    std::vector<engine::Ref<engine::ui::Text>> statsTexts;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Builds the window: description, container height, one line per stat.
    void start() override;

    /// Refreshes the value label of line `id` from stats[id].value. A line that does not exist
    /// (yet) is left alone.
    void LoadSpesificStat(int32_t id);
    /// Makes one line per stat under statsContainer.
    void InstantiateStatsPrefabs();
};

}  // namespace idle
