// A helper's post on the island: its hire point and the three points that step it up. Which
// helpers a level offers, and at what prices, comes from the level asset (`helperPrices`, by
// the helper's name in the scene); a level without an entry shows none of its points. Paying
// the hire point sets the helper to work and shows the first step point beside it; each step
// point bought shows the next. A new level starts with no helper hired, as its machines start
// unbought; within a level the points are saved with the level's others (progress/), and a point
// put back as bought hires or steps the helper as its purchase did.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace stations {
class PurchasableItem;
}

namespace helpers {

class Helper;

class HelperPost : public engine::Component {
  public:
    /// The helper (its object starts hidden and comes out when hired).
    engine::Ref<Helper> helper;
    engine::Ref<stations::PurchasableItem> hirePoint;
    /// One point per upgrade step, shown one at a time.
    std::vector<engine::Ref<stations::PurchasableItem>> stepPoints;
    /// Seconds a bought point stays up (for its pop) before it goes.
    float hideDelay = 1.0f;

    /// Writes this level's prices into the points before they start (once).
    void onEnable() override;
    /// Bound to the hire point's purchase.
    void Hire();
    /// Bound to each step point's purchase.
    void StepUp();

    /// This level offers the helper.
    bool offered() const { return offered_; }
    /// The point on offer now (the hire point, else the next step's), or null.
    stations::PurchasableItem* nextPoint() const;
    /// The kind the helper's leg brings about: what its live destination makes (a machine's
    /// output) or stores; -1 while its source or every destination is not there yet.
    int servedKind() const;

  private:
    void hideLater(stations::PurchasableItem* point);
    bool set_ = false;
    bool offered_ = false;
};

}  // namespace helpers
