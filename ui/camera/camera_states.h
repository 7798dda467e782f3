// Camera states: authored follow and rotate rules that the camera rig runs one at a time.
// The states are shared assets; the camera a state drives is cached in the state.
#pragma once

#include <cstdint>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "player/player_movement.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace ui {

class BaseCameraState : public engine::Asset {
  public:
    /// Field of view aimed at while changeFOV is off.
    float deafultFOV = 60.0f;
    bool changeFOV = false;
    /// Field of view aimed at while changeFOV is on.
    float targetFOV = 90.0f;
    float fOVChangeSpeed = 0.25f;
    float defaultFOVChangeSpeed = 1.0f;
    /// Local position goal of the pivot.
    engine::Vec3 posOffset{};
    /// Euler angles: the rotation goal or offset.
    engine::Vec3 lookOffset{};
    /// The camera under the rig, found on first use.
    engine::Ref<engine::Camera> cam;

    engine::Vec3 PosOffset() const { return posOffset; }
    void PosOffset(engine::Vec3 value) { posOffset = value; }
    engine::Vec3 LookOffset() const { return lookOffset; }
    void LookOffset(engine::Vec3 value) { lookOffset = value; }

    /// One step of the rule. `camera` is the rig's root.
    virtual void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                              engine::SceneObject* pivot, float deltaTime) = 0;
    /// Editor aid; does nothing.
    virtual void OnDrawGizmos() {}
    /// Eases the camera's field of view toward the goal of this state.
    virtual void UpdateFOV(engine::SceneObject* camera);

  protected:
    static void PivotStep(engine::SceneObject* pivot, engine::Vec3 goal, float speed, float dt);
    static void FollowStep(engine::SceneObject* target, engine::SceneObject* camera, float speed,
                           float dt);
    static void TurnToward(engine::SceneObject* camera, engine::Quat goal, float fraction);
};

class SimpleFollow : public BaseCameraState {
  public:
    float followSpeed = 4.0f;
    float lookSpeed = 10.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class FollowCamera : public BaseCameraState {
  public:
    float followSpeed = 4.0f;
    float lookSpeed = 10.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class FollowCameraPro : public BaseCameraState {
  public:
    float followSpeed = 4.0f;
    float lookSpeed = 10.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

enum class AxisMask : uint32_t { X = 1, Y = 2, Z = 4 };

class FollowCameraProAxis : public BaseCameraState {
  public:
    /// Axes taken from the target; the others stay the rig's own.
    AxisMask _axis = AxisMask(0);
    float followSpeed = 4.0f;
    float lookSpeed = 10.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class FollowCameraRotation : public BaseCameraState {
  public:
    float followSpeed = 4.0f;
    float lookSpeed = 10.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class RotatorCamera : public BaseCameraState {
  public:
    /// Degrees per second about the local up axis.
    float rotateSpeed = 1.0f;
    float angleLerpSpeed = 10.0f;
    engine::Vec3 rotateOffset{};
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class FollowRotatorCamera : public BaseCameraState {
  public:
    float followSpeed = 4.0f;
    float rotateSpeed = 1.0f;
    float angleLerpSpeed = 10.0f;
    engine::Vec3 rotateOffset{};
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

class SmoothCameraRotate : public BaseCameraState {
  public:
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    void UpdateCamera(engine::SceneObject* target, engine::SceneObject* camera,
                      engine::SceneObject* pivot, float deltaTime) override;
};

/// Which state the rig takes on a game-state change.
struct CameraStateInfo {
    BaseCameraState* cameraState = nullptr;
    player::PlayerState gameState = player::PlayerState::MainMenu;
};

}  // namespace ui
