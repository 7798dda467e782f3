/*
 * Hides a pickup and hands its position and kind to the entering object's stack; isCollected is
 * set before either step, so a second collider of the same object cannot count it twice.
 */
#include "stack/collectable_item.h"

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "stack/player_collectable.h"

namespace stack {

void CollectableItem::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject* entering = other.object();
    if (!entering || !entering->compareTag(targetTag) || isCollected) return;
    isCollected = true;
    if (engine::SceneObject* mesh = Mesh.get()) mesh->setActive(false);
    if (auto* stack = entering->getComponent<PlayerCollectable>())
        stack->Collect(object()->position(), collectableType);
}

}  // namespace stack
