// The money balance and its idle income.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

class IdleManager : public engine::Component, public frame::SingleInstance<IdleManager> {
  public:
    static constexpr const char* kFallbackName = "IdleManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace idle
