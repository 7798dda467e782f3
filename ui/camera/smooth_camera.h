// The camera rig: a root that follows the player, a pivot child holding the offset, and the
// camera under the pivot. One exchangeable camera state drives it at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "ui/camera/camera_states.h"

namespace ui {

enum class UpdateType : int32_t { FrameTick = 0, PhysicsTick = 1, LateFrameTick = 2 };

class SmoothCamera : public engine::Component {
  public:
    /// The tick in which the state runs (and no other).
    UpdateType updateType = UpdateType::LateFrameTick;
    engine::Ref<engine::SceneObject> pivot;
    bool autoFindPlayer = true;
    std::string targetTag;
    engine::Ref<engine::SceneObject> target;
    std::vector<CameraStateInfo> cameraStates;
    /// The current state.
    BaseCameraState* cameraState = nullptr;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// Makes current the state of every entry for this game state; the last one wins.
    void OnStateChange(player::PlayerState playerState);

  private:
    void step(float dt);
    uint32_t subscription_ = 0;
};

}  // namespace ui
