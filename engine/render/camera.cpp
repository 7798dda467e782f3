/*
 * Turns a camera's settings and its object's placement into projection and view matrices, and
 * picks the camera a world is drawn with. Enabling or disabling a camera tells the world, and the
 * two static lookups scan the world's list in order. The projection is worked out on each call,
 * while the view matrix is cached against the object's placement version.
 */
#include "engine/render/camera.h"

#include "engine/content/registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

bool Camera::worldToNdc(Vec3 point, Vec2& ndc) const {
    const Vec4 clip = projectionMatrix() * (viewMatrix() * Vec4{point.x, point.y, point.z, 1.0f});
    // Tested before the divide, since a w near zero or negative would give huge or mirrored
    // coordinates. On false, ndc is left untouched.
    if (clip.w <= 1e-4f) return false;
    ndc = {clip.x / clip.w, clip.y / clip.w};
    return true;
}

Mat4 Camera::projectionMatrix() const {
    // A custom matrix hides every other setting, aspect included, until resetProjectionMatrix.
    if (customProjection_) return custom_;
    if (orthographic)
        return Mat4::orthographic(orthographicSize, aspect_, nearClipPlane, farClipPlane);
    return Mat4::perspective(fieldOfView, aspect_, nearClipPlane, farClipPlane);
}

void Camera::setProjectionMatrix(const Mat4& m) {
    custom_ = m;
    customProjection_ = true;
}

const Mat4& Camera::viewMatrix() const {
    const uint32_t version = object()->placementVersion();
    // The flag is needed because viewVersion_ starts at 0, which could match an object's version
    // before a matrix was built.
    if (viewValid_ && version == viewVersion_) return view_;
    // Engine forward is +Z; OpenGL eye space looks down -Z, so flip z after the inverse.
    Mat4 worldFromCamera = Mat4::trs(object()->position(), object()->rotation(), Vec3::one());
    view_ = Mat4::scaling({1, 1, -1}) * worldFromCamera.inverse();
    viewVersion_ = version;
    viewValid_ = true;
    return view_;
}

void Camera::onEnable() {
    world().cameraEnabled(this);
}

void Camera::onDisable() {
    world().cameraDisabled(this);
}

Camera* Camera::main(World& world) {
    // Asked many times a frame (screen anchors, billboards, the renderer): a short list.
    for (Component* c : world.cameras())
        if (c->isActiveAndEnabled() && c->object()->compareTag("MainCamera"))
            return static_cast<Camera*>(c);
    return nullptr;
}

Camera* Camera::any(World& world) {
    for (Component* c : world.cameras())
        if (c->isActiveAndEnabled()) return static_cast<Camera*>(c);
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
