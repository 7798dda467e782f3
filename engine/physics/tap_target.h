// TapTarget: a tap on a 3D object. When the primary pointer goes down (and the press did not
// begin on the interface), a ray is cast from the main camera through the pointer; if the
// nearest collider it hits belongs to this object or one of its descendants, `OnTap` runs.
// Inactive objects have no active colliders, so a hidden object cannot be tapped.
#pragma once

#include "engine/math/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace engine {

class Camera;

class TapTarget : public Component {
  public:
    /// Layers the tap ray may hit (a nearer collider on another layer of the mask hides this
    /// object).
    LayerMask mask = LayerMask::all();
    Event OnTap;

    void update() override;
};

/// The ray from `camera` through a point of the screen (pixels, origin top-left) of the given
/// size: origin on the near plane, unit direction.
void screenPointToRay(const Camera& camera, Vec2 screenPoint, Vec2 screenSize, Vec3& origin,
                      Vec3& direction);

}  // namespace engine
