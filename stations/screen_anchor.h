// Keeps an interface element over a point of the world: each late tick its rectangle is placed
// where the main camera sees `target` (plus `offset`), and it hides while the point is behind the
// camera. Used by the stations' counter panels, which live on a canvas of their own.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace stations {

class ScreenAnchor : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;
    /// World offset from the target's position.
    engine::Vec3 offset{0, 2.5f, 0};

    void lateUpdate() override;
};

}  // namespace stations
