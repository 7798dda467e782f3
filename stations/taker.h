// A taker station: accepts items of one kind from the player's stack and converts or stores them.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace stations {

class Taker : public engine::Component {
  public:
    /// A handed-over item (or the finished object that replaced it) has arrived; the taker
    /// takes ownership of it.
    void GetResource(engine::SceneObject* _object);
};

}  // namespace stations
