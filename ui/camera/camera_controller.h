// The older, simpler follow camera, driven by a CD_CameraData asset.
#pragma once

#include <cstdint>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

enum class CameraType : int32_t { Type1 = 0, Type2 = 1, Type3 = 2, Type4 = 3, Type5 = 4 };

class CD_CameraData : public engine::Asset {
  public:
    float SpeedFactor = 0.2f;
    engine::Vec3 CameraStartPosition{};
    engine::Vec3 CameraStartRotation{};
    ui::CameraType CameraType = ui::CameraType::Type1;
    bool LookatTarget = false;
};

class CameraController : public engine::Component {
  public:
    engine::Ref<frame::ReferenceManager> referenceManager;
    CD_CameraData* cameraData = nullptr;
    engine::Ref<engine::SceneObject> FollowTarget;
    engine::Ref<engine::SceneObject> LookatTarget;
    /// Own position minus the follow target's, taken at start.
    engine::Vec3 TargetOffset{};
    /// Smoothing state of Type1.
    engine::Vec3 velocity{};

    void OnEnableInit(frame::ReferenceManager* hub);
    void start() override;
    void update() override;

    /// Back to the authored start placement.
    void ResetCamera();
    void OnGameStart() {}
    void OnSuccess() {}
    void OnFail() {}
    void OnBonus() {}
};

}  // namespace ui
