// Relays the train's animation events to the train-wood giver: the train's arrival opens and
// closes the hand-over, and its unloading point lays out a full load of wood.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "stations/giver.h"

namespace levels {

class TrainController : public engine::Component {
  public:
    engine::Ref<stations::Giver> giver;

    /// Animation event: "true" opens the hand-over, any other text closes it.
    void trainReached(const std::string& s);
    /// Animation event: the giver makes a full load of train wood.
    void generateStack();
};

}  // namespace levels
