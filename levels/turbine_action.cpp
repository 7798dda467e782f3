/*
 * Drives the body on each physics tick after purchase, rewriting its drag and speed limit before
 * adding the torque.
 */
#include "levels/turbine_action.h"

#include "engine/physics/physics.h"

namespace levels {

void TurbineAction::fixedUpdate() {
    if (!isPurchased) return;
    engine::Rigidbody* body = rigidbody.get();
    if (!body) return;
    body->angularDrag = angularDrag;
    body->maxAngularVelocity = maxAngularVelocity;
    body->addTorque({0, 0, torqueZValue}, engine::ForceMode::Force);
}

}  // namespace levels
