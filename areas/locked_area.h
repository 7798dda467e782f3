// A locked area of the island: a fenced plot with its own trees or machines, opened at its gate
// (a purchase point paid in carried goods, or in money: then stepping on it with the balance
// to pay opens it). Which areas a level offers, and at what gate price,
// comes from the level asset (`areas`, by the area's name); an area a level does not list stays
// out of sight. While locked, the fence and the gate with its price stand from the level's start
// and what is inside is hidden; paying the gate sinks the fence into the ground and brings out
// the inside with a pop. An opened area is saved with the level's other stations (progress/), so
// a restart within the level shows it open. Each opening is traced as `area_opened` (`area`).
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace stations {
class PurchasableItem;
}

namespace areas {

class LockedArea : public engine::Component {
  public:
    /// The area's name in the level asset and the trace ("East Grove" …).
    std::string areaName;
    /// The gate's purchase point; its OnPurchasedEvent is bound to Open.
    engine::Ref<stations::PurchasableItem> gate;
    /// The fence around the plot (gone once the area is open).
    engine::Ref<engine::SceneObject> fence;
    /// What the area holds (trees, machines): hidden while the area is locked.
    engine::Ref<engine::SceneObject> contents;
    /// Seconds the fence takes to sink into the ground.
    float openDuration = 0.6f;

    /// Reads this level's gate price into the gate before it starts (once).
    void onEnable() override;
    /// Bound to the gate's purchase: the fence sinks and the inside comes out.
    void Open();
    /// Opens at once, without the animation (an area put back by the saved level).
    void openAtOnce();

    bool offered() const { return offered_; }
    bool opened() const { return opened_; }
    /// Areas opened since the program started (the report's `areas_opened`).
    static inline int32_t openedThisRun = 0;

  private:
    void showInside();
    bool set_ = false;
    bool offered_ = false;
    bool opened_ = false;
};

}  // namespace areas
