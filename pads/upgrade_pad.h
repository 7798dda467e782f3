// An upgrade pad on the island: a purchase point paid in carried goods that raises the level of
// the islander (the pad without a helper) or of one hired helper, each level adding carrying
// capacity and walking speed. The pad shows its level ("等级 2") and the next level's price;
// once bought it offers the next level at its own price, up to the last. A pad's level is
// saved ("pad" + its name) and applies again at every level's start; a helper's pad shows only
// while its helper is hired. Each step is traced as `pad_step` (`pad`, `level`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Text;
}
namespace stations {
class PurchasableItem;
}
namespace helpers {
class Helper;
}

namespace pads {

/// One level of a pad: its price in goods, and what it adds to the one it upgrades.
struct PadLevel {
    int32_t price = 0;
    /// Items carried, on top of the capacity before the pad.
    int32_t capacity = 0;
    /// Walking speed, as a fraction of the speed before the pad (0.1: ten per cent faster).
    float speed = 0.0f;
};

class UpgradePad : public engine::Component {
  public:
    /// The pad's name in the save and the trace ("islander", "LogHelper" …).
    std::string padName;
    /// The helper it upgrades; none: the islander.
    engine::Ref<helpers::Helper> helper;
    /// The islander (the carrier of the stack and the walker).
    engine::Ref<engine::SceneObject> islander;
    engine::Ref<stations::PurchasableItem> point;
    engine::Ref<engine::ui::Text> levelText;
    /// What the level text says before the level ("背包升级" → "背包升级 等级 2").
    std::string caption;
    /// The levels to buy, in order.
    std::vector<PadLevel> levels;
    /// Seconds between a level bought and the next one offered (the point's pop).
    float offerDelay = 0.6f;

    void start() override;
    void update() override;
    /// Bound to the point's purchase.
    void LevelUp();

    int32_t level() const { return level_; }
    /// The point on offer now, or null (the last level bought, or a helper not hired).
    stations::PurchasableItem* nextPoint() const;

  private:
    void offerNext();
    void showLevel();
    bool shown() const;

    int32_t level_ = 0;
    bool started_ = false;
    bool applied_ = false;
    bool visible_ = false;
};

/// What a pad's levels add, in total.
struct PadEffect {
    int32_t capacity = 0;
    float speed = 0.0f;
};
PadEffect effectOf(const std::vector<PadLevel>& levels, int32_t level);

/// The one place a pad's effect reaches the game: the islander's carrying capacity and walking
/// speed, or a helper's step values, get the pad's share on top of what they have from
/// elsewhere (research, the helper's own steps).
void applyPadEffect(const PadEffect& effect, engine::SceneObject* islander,
                    helpers::Helper* helper);

}  // namespace pads
