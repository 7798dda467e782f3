#include "engine/render/camera.h"

#include <vector>

#include "engine/content/registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

Mat4 Camera::projectionMatrix() const {
    if (customProjection_) return custom_;
    if (orthographic)
        return Mat4::orthographic(orthographicSize, aspect_, nearClipPlane, farClipPlane);
    return Mat4::perspective(fieldOfView, aspect_, nearClipPlane, farClipPlane);
}

void Camera::setProjectionMatrix(const Mat4& m) {
    custom_ = m;
    customProjection_ = true;
}

Mat4 Camera::viewMatrix() const {
    // Engine forward is +Z; OpenGL eye space looks down -Z, so flip z after the inverse.
    Mat4 worldFromCamera = Mat4::trs(object()->position(), object()->rotation(), Vec3::one());
    return Mat4::scaling({1, 1, -1}) * worldFromCamera.inverse();
}

Camera* Camera::main(World& world) {
    // Asked several times a frame (screen anchors, the renderer): the list is reused.
    thread_local std::vector<SceneObject*> tagged;
    tagged.clear();
    world.findAllWithTag("MainCamera", tagged);
    for (auto* o : tagged)
        if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void registerCameraTypes() {
    Registry::get()
        .component<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
