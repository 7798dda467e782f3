/*
 * Keeps an object at the offset from its follow target that start measured, then optionally turns
 * it toward a second target. The data asset picks the easing; without one, update and ResetCamera
 * do nothing. The follow target has to be set before start for the offset to be measured.
 */
#include "ui/camera/camera_controller.h"

#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "frame/reference_manager.h"

namespace ui {

void CameraController::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void CameraController::start() {
    if (engine::SceneObject* follow = FollowTarget.get())
        TargetOffset = object()->position() - follow->position();
}

void CameraController::update() {
    if (!cameraData) return;
    engine::SceneObject* self = object();
    if (engine::SceneObject* follow = FollowTarget.get()) {
        const engine::Vec3 goal = follow->position() + TargetOffset;
        switch (cameraData->CameraType) {
            case CameraType::Type1:
                self->setPosition(engine::smoothDamp(self->position(), goal, velocity,
                                                     cameraData->SpeedFactor,
                                                     world().time().deltaTime));
                break;
            // With SpeedFactor 0.2 each frame closes a fifth of the gap: 10 units become 8, then
            // 6.4.
            case CameraType::Type2:
                // Per frame, not per second: the catch-up speed follows the frame rate.
                self->setPosition(
                    engine::lerp(self->position(), goal, engine::clamp01(cameraData->SpeedFactor)));
                break;
            default:
                break;
        }
    }
    // Comes after the move so that the aim starts from this frame's position.
    if (cameraData->LookatTarget)
        if (engine::SceneObject* look = LookatTarget.get()) self->lookAt(look->position());
}

void CameraController::ResetCamera() {
    if (!cameraData) return;
    object()->setPosition(cameraData->CameraStartPosition);
    // The position jumps at once, while the rotation goes through a very short tween if a tween
    // system exists.
    if (auto* tweens = engine::TweenSystem::of(world()))
        tweens->rotate(object(), cameraData->CameraStartRotation, 0.01f);
    else
        object()->setEulerAngles(cameraData->CameraStartRotation);
}

}  // namespace ui
