/*
 * Runs the current camera state in one chosen tick: the three tick methods check updateType, and
 * the matching one calls step. Player state changes swap the camera state through a subscription
 * held from start to onDestroy.
 */
#include "ui/camera/smooth_camera.h"

#include "engine/scene/world.h"

namespace ui {

void SmoothCamera::start() {
    subscription_ = player::PlayerMovement::OnPlayerStateChange.add(
        [this](player::PlayerState playerState) { OnStateChange(playerState); });
    // Overwrites a target set beforehand.
    if (autoFindPlayer) target = world().findWithTag(targetTag);
}

void SmoothCamera::onDestroy() {
    // The callback captures this, so it must not outlive the component.
    if (subscription_ != 0) player::PlayerMovement::OnPlayerStateChange.remove(subscription_);
    subscription_ = 0;
}

void SmoothCamera::update() {
    if (updateType == UpdateType::FrameTick) step(world().time().deltaTime);
}

void SmoothCamera::fixedUpdate() {
    if (updateType == UpdateType::PhysicsTick) step(world().time().fixedDeltaTime);
}

void SmoothCamera::lateUpdate() {
    if (updateType == UpdateType::LateFrameTick) step(world().time().deltaTime);
}

void SmoothCamera::step(float dt) {
    // Without a state or something to follow the rig holds still.
    if (!cameraState || !target) return;
    cameraState->UpdateCamera(target.get(), object(), pivot.get(), dt);
}

void SmoothCamera::OnStateChange(player::PlayerState playerState) {
    // Without a matching entry the current state stays; a matching entry with a null state makes
    // step hold the rig still.
    for (const CameraStateInfo& info : cameraStates)
        if (info.gameState == playerState) cameraState = info.cameraState;
}

}  // namespace ui
