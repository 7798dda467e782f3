/*
 * Turns each time step into new transforms for the camera rig. The following states share one
 * order: pivot offset, root position, rotation, field of view. RotatorCamera only spins and
 * updates the field of view, while SmoothCameraRotate places the root from a distance and a height
 * and leaves the pivot and field of view alone. Easing moves by a fraction of the remaining gap,
 * speed times delta time, so motion slows near its goal.
 */
#include "ui/camera/camera_states.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/utility.h"

namespace ui {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The rotating states: pitch eases toward the offset while the yaw keeps turning.
void spin(SceneObject* camera, float rotateSpeed, float angleLerpSpeed, Vec3 rotateOffset,
          float dt) {
    // Only pitch is eased here; y and z of the offset pass through unchanged. From pitch 0 toward
    // 30 at speed 10 and a step of 0.02, the fraction is 0.2 and the result 6.
    const float x = engine::lerp(camera->localEulerAngles().x, rotateOffset.x,
                                 engine::clamp01(angleLerpSpeed * dt));
    frame::Utility::ObjectRotator(camera, rotateSpeed, frame::Utility::Axis::Y,
                                  Vec3{x, rotateOffset.y, rotateOffset.z});
}

}  // namespace

void BaseCameraState::UpdateFOV(SceneObject* camera) {
    // The lookup is repeated only while the cached reference is empty.
    if (!cam) cam = camera->getComponentInChildren<engine::Camera>();
    engine::Camera* c = cam.get();
    if (!c) return;
    // Goal and rate switch together, so widening and returning can run at different speeds, by
    // default 0.25 and 1.
    const float goal = changeFOV ? targetFOV : deafultFOV;
    const float rate = changeFOV ? fOVChangeSpeed : defaultFOVChangeSpeed;
    const float dt = camera->world().time().currentDelta();
    c->fieldOfView = engine::lerp(c->fieldOfView, goal, engine::clamp01(rate * dt));
}

// A rig may have no pivot. The goal is in local space, so the offset turns with the pivot's
// parent.
void BaseCameraState::PivotStep(SceneObject* pivot, Vec3 goal, float speed, float dt) {
    if (!pivot) return;
    pivot->setLocalPosition(
        engine::lerp(pivot->localPosition(), goal, engine::clamp01(speed * dt)));
}

// At speed 4 and a step of 0.02 this covers 8% of the gap, so 10 units become 9.2. The clamp stops
// a long step from overshooting. The target must not be null.
void BaseCameraState::FollowStep(SceneObject* target, SceneObject* camera, float speed, float dt) {
    camera->setPosition(
        engine::lerp(camera->position(), target->position(), engine::clamp01(speed * dt)));
}

// Takes a finished fraction; callers multiply speed by delta time themselves.
void BaseCameraState::TurnToward(SceneObject* camera, Quat goal, float fraction) {
    camera->setRotation(engine::slerp(camera->rotation(), goal, fraction));
}

void SimpleFollow::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject* pivot,
                                float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    FollowStep(target, camera, followSpeed, deltaTime);
    // lookOffset is an absolute orientation here, so the view angle does not depend on how the
    // target turns.
    TurnToward(camera, Quat::euler(lookOffset), lookSpeed * deltaTime);
    UpdateFOV(camera);
}

void FollowCamera::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject* pivot,
                                float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    FollowStep(target, camera, followSpeed, deltaTime);
    // This call takes no time step, so lookSpeed is handed over unscaled.
    frame::Utility::LookAt(camera, target, lookOffset, lookSpeed, frame::Utility::Axis::Y);
    UpdateFOV(camera);
}

void FollowCameraPro::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject* pivot,
                                   float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    FollowStep(target, camera, followSpeed, deltaTime);
    frame::Utility::FollowRotation(camera, target, lookOffset, lookSpeed);
    UpdateFOV(camera);
}

void FollowCameraProAxis::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject* pivot,
                                       float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    const Vec3 own = camera->position();
    const Vec3 to = target->position();
    // Mask bits combine: 5 follows X and Z and leaves Y alone. An unselected axis gets the rig's
    // own value as its goal, so the lerp does not move it; a mask of 0 holds the root in place.
    const auto has = [this](AxisMask a) { return (uint32_t(_axis) & uint32_t(a)) != 0; };
    const Vec3 goal{has(AxisMask::X) ? to.x : own.x, has(AxisMask::Y) ? to.y : own.y,
                    has(AxisMask::Z) ? to.z : own.z};
    camera->setPosition(engine::lerp(own, goal, engine::clamp01(followSpeed * deltaTime)));
    TurnToward(camera, Quat::euler(lookOffset), lookSpeed * deltaTime);
    UpdateFOV(camera);
}

void FollowCameraRotation::UpdateCamera(SceneObject* target, SceneObject* camera,
                                        SceneObject* pivot, float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    FollowStep(target, camera, followSpeed, deltaTime);
    // The goal is the target's whole rotation, pitch and roll included; lookOffset plays no part.
    TurnToward(camera, target->rotation(), lookSpeed * deltaTime);
    UpdateFOV(camera);
}

void RotatorCamera::UpdateCamera(SceneObject*, SceneObject* camera, SceneObject*, float deltaTime) {
    spin(camera, rotateSpeed, angleLerpSpeed, rotateOffset, deltaTime);
    UpdateFOV(camera);
}

void FollowRotatorCamera::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject* pivot,
                                       float deltaTime) {
    PivotStep(pivot, posOffset, followSpeed, deltaTime);
    FollowStep(target, camera, followSpeed, deltaTime);
    // Turning the root swings a pivot placed under it, so the camera circles the target it
    // follows.
    spin(camera, rotateSpeed, angleLerpSpeed, rotateOffset, deltaTime);
    UpdateFOV(camera);
}

void SmoothCameraRotate::UpdateCamera(SceneObject* target, SceneObject* camera, SceneObject*,
                                      float deltaTime) {
    if (!target) return;
    const float yaw = engine::lerpAngle(camera->eulerAngles().y, target->eulerAngles().y,
                                        rotationDamping * deltaTime);
    const float h = engine::lerpClamped(camera->position().y, target->position().y + height,
                                        heightDamping * deltaTime);
    // Steps back from the target along the eased heading: at yaw 0 and distance 10 the root sits
    // 10 units behind on the forward axis. Using yaw alone keeps the target's pitch from lifting
    // the camera.
    Vec3 p = target->position() - Quat::euler(0.0f, yaw, 0.0f) * Vec3::forward() * distance;
    // Height is eased on its own, so it replaces the y that came from the target.
    p.y = h;
    camera->setPosition(p);
    camera->lookAt(target->position());
}

}  // namespace ui
