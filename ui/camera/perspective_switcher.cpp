/*
 * Runs the win move: start prepares the goal projection from the screen's shape, and winAnimation
 * blends to it while handing the rig a new target and state. start has to run first, since it also
 * finds the blender.
 */
#include "ui/camera/perspective_switcher.h"

#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "ui/camera/smooth_camera.h"

namespace ui {

engine::RoutineId MatrixBlender::BlendToMatrix(engine::Mat4 targetMatrix, float duration) {
    // Two running blends would both write the projection every frame.
    stopAllRoutines();
    engine::Camera* camera = getComponent<engine::Camera>();
    if (!camera) return {};
    return startRoutine(LerpFromTo(camera->projectionMatrix(), targetMatrix, duration));
}

engine::Routine MatrixBlender::LerpFromTo(engine::Mat4 src, engine::Mat4 dest, float duration) {
    const double startTime = world().time().time;
    while (true) {
        // Looked up again each frame, so the routine ends if the camera is gone.
        engine::Camera* camera = getComponent<engine::Camera>();
        if (!camera) co_return;
        const float elapsed = float(world().time().time - startTime);
        // Finishing on dest itself avoids rounding leftovers, and a zero duration exits here
        // before the division below.
        if (elapsed >= duration) {
            camera->setProjectionMatrix(dest);
            co_return;
        }
        camera->setProjectionMatrix(engine::lerp(src, dest, engine::clamp01(elapsed / duration)));
        co_await engine::NextFrame{};
    }
}

void PerspectiveSwitcher::start() {
    if (engine::Screen* screen = world().services().screen; screen && screen->height() > 0)
        aspect = float(screen->width()) / float(screen->height());
    perspective = engine::Mat4::perspective(fov, aspect, near, far);
    blender = getComponent<MatrixBlender>();
}

void PerspectiveSwitcher::winAnimation() {
    if (MatrixBlender* b = blender.get()) b->BlendToMatrix(perspective, 1.0f);
    if (!winView || !winTarget) return;
    if (auto* rig = getComponentInParent<SmoothCamera>()) {
        rig->target = winTarget;
        // A later player state change with a matching entry in the rig replaces this state again.
        rig->cameraState = winView;
    }
}

}  // namespace ui
