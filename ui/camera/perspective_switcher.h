// The level-win camera move: the main camera's projection blends to a perspective one.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "ui/camera/camera_states.h"

namespace ui {

/// Blends the projection of the camera on its own object toward a matrix, one step a frame.
class MatrixBlender : public engine::Component {
  public:
    /// Replaces any blend already running; returns the started routine.
    engine::RoutineId BlendToMatrix(engine::Mat4 targetMatrix, float duration);

  private:
    engine::Routine LerpFromTo(engine::Mat4 src, engine::Mat4 dest, float duration);
};

class PerspectiveSwitcher : public engine::Component {
  public:
    engine::Mat4 perspective;
    float fov = 60.0f;
    float near = 0.3f;
    float far = 1000.0f;
    /// Screen width / height, taken at start.
    float aspect = 1.0f;
    engine::Ref<MatrixBlender> blender;
    /// The win view: when set, the camera rig above this camera follows `winTarget` (the ship)
    /// with this state from the win on.
    BaseCameraState* winView = nullptr;
    engine::Ref<engine::SceneObject> winTarget;

    void start() override;
    /// One-second blend to the perspective projection; the rig turns to the win view.
    void winAnimation();
};

}  // namespace ui
