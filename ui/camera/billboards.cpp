/*
 * Both components set orientation anew each frame, one aiming at the main camera, the other taking
 * only another object's yaw and keeping its own pitch and roll.
 */
#include "ui/camera/billboards.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace ui {

void CamFacingObject::update() {
    if (engine::Camera* camera = engine::Camera::main(world()))
        object()->lookAt(camera->object()->position());
}

void RotateToCamera::update() {
    engine::SceneObject* other = otherObject.get();
    if (!other) return;
    otherObject_y = other->eulerAngles().y;
    const engine::Vec3 own = object()->eulerAngles();
    object()->setEulerAngles({own.x, otherObject_y, own.z});
    if (!reverse) return;
    const float side = otherObject_y > 180.0f ? -1.0f : 1.0f;
    for (auto& part : partsOfObject) {
        engine::SceneObject* p = part.get();
        if (!p) continue;
        engine::Vec3 s = p->localScale();
        // Dropping the old sign first keeps the mirror stable: x scale -2 at yaw 200 stays -2.
        s.x = std::fabs(s.x) * side;
        p->setLocalScale(s);
    }
}

}  // namespace ui
