// The statistics window.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

class StatsManager : public engine::Component, public frame::SingleInstance<StatsManager> {
  public:
    static constexpr const char* kFallbackName = "StatsManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace idle
