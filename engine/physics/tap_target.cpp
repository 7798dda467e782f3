/*
 * Turns a pointer press into a ray from the main camera and fires the tap event when the nearest
 * hit belongs to this object's subtree. The cheap checks come first, so a frame without a press
 * does no raycast.
 */
#include "engine/physics/tap_target.h"

#include "engine/physics/physics.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

void screenPointToRay(const Camera& camera, Vec2 screenPoint, Vec2 screenSize, Vec3& origin,
                      Vec3& direction) {
    const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
    // Maps pixels to -1..1 with y flipped: on a 720 by 1280 screen, (360, 0) becomes (0, 1), the
    // top centre.
    const float nx = 2.0f * screenPoint.x / w - 1.0f;
    const float ny = 1.0f - 2.0f * screenPoint.y / h;
    const Mat4 toWorld = (camera.projectionMatrix() * camera.viewMatrix()).inverse();
    auto unproject = [&](float z) {
        Vec4 p = toWorld * Vec4{nx, ny, z, 1.0f};
        // The perspective divide; a zero w is left undivided.
        const float inv = p.w != 0 ? 1.0f / p.w : 1.0f;
        return Vec3{p.x * inv, p.y * inv, p.z * inv};
    };
    origin = unproject(-1.0f);
    direction = (unproject(1.0f) - origin).normalized();
}

void TapTarget::update() {
    World& w = world();
    Input* input = w.services().input;
    if (!input || !input->pointerPressed()) return;
    if (auto* ui = w.system<ui::UiSystem>(); ui && ui->pointerCapturedByInterface()) return;
    auto* physics = w.system<PhysicsSystem>();
    Camera* camera = physics ? Camera::main(w) : nullptr;
    if (!camera) return;
    // Size assumed when no screen service is set.
    Vec2 screen{720, 1280};
    if (Screen* s = w.services().screen) screen = {float(s->width()), float(s->height())};
    Vec3 origin, direction;
    screenPointToRay(*camera, input->pointerPosition(), screen, origin, direction);
    RaycastHit hit;
    if (!physics->raycast(origin, direction, camera->farClipPlane, mask, hit) || !hit.collider)
        return;
    // Climbs from the hit object through its parents, so a collider on a child counts as a tap
    // here.
    for (SceneObject* o = hit.collider->object(); o; o = o->parent())
        if (o == object()) {
            OnTap.invoke();
            return;
        }
}

}  // namespace engine
