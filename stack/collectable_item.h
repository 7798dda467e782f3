// A pickup lying in the world: the first object with `targetTag` entering its trigger volume
// takes it into its carried stack.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/resource_type.h"

namespace stack {

class CollectableItem : public engine::Component {
  public:
    /// What shows the pickup; hidden once it is taken.
    engine::Ref<engine::SceneObject> Mesh;
    bool isCollected = false;
    /// Tag of the object that may take the pickup.
    std::string targetTag;
    frame::ResourceType collectableType = frame::ResourceType::Type0;

    /// The pickup is consumed even when the stack refuses its kind at capacity.
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace stack
