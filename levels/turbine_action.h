// A wind turbine that spins its physics body once it has been bought.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Rigidbody;
}

namespace levels {

class TurbineAction : public engine::Component {
  public:
    engine::Ref<engine::Rigidbody> rigidbody;
    float angularDrag = 0;
    /// Radians per second.
    float maxAngularVelocity = 0;
    /// Torque about the world z axis added on each physics tick.
    float torqueZValue = 0;
    /// The turbine spins.
    bool isPurchased = false;

    /// Bound to the turbine's purchase point.
    void Purchased() { isPurchased = true; }
    void fixedUpdate() override;
};

}  // namespace levels
