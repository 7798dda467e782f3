// A purchase point: paid in carried items of one kind, it unlocks a machine or an area.
#pragma once

#include "engine/scene/component.h"

namespace stations {

class PurchasableItem : public engine::Component {
  public:
    /// One due item has left the player's stack for this point.
    void DecreasePrice();
};

}  // namespace stations
