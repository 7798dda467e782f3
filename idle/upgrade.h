// Research levels.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class GamePreferences;
}  // namespace frame

namespace idle {

class Upgrade : public engine::Component, public frame::SingleInstance<Upgrade> {
  public:
    static constexpr const char* kFallbackName = "Upgrade";

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::GamePreferences* gamePreferences = nullptr;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Called by the start screen loader when this feature comes up.
    void Initialize();
};

}  // namespace idle
