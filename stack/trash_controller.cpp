/*
 * Starts the throw-away of the carried stack when an object tagged Player enters the trigger;
 * other objects, or a player without a PlayerCollectable, have no effect.
 */
#include "stack/trash_controller.h"

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "stack/player_collectable.h"

namespace stack {

void TrashController::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject* entering = other.object();
    if (!entering || entering->tag() != "Player") return;
    if (auto* stack = entering->getComponent<PlayerCollectable>())
        stack->trashAllCollect(trashPos.get());
}

}  // namespace stack
