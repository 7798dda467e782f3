// The trash point: the player walking into its trigger volume throws the carried stack away.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace stack {

class TrashController : public engine::Component {
  public:
    /// The marker the thrown-away items fly to.
    engine::Ref<engine::SceneObject> trashPos;

    /// Acts on entering only; stay and exit reports are ignored.
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace stack
