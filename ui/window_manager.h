// Opens the idle windows and shows the balance.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

class WindowManager : public engine::Component, public frame::SingleInstance<WindowManager> {
  public:
    static constexpr const char* kFallbackName = "WindowManager";

    engine::Ref<frame::ReferenceManager> referenceManager;
    /// The row under which the reward buttons are placed.
    engine::Ref<engine::SceneObject> rewardButtonsContainer;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace ui
