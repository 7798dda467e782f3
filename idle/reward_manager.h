// Random rewards.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

class RewardManager : public engine::Component, public frame::SingleInstance<RewardManager> {
  public:
    static constexpr const char* kFallbackName = "RewardManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Called by the start screen loader when this feature comes up.
    void Initialize();
};

}  // namespace idle
