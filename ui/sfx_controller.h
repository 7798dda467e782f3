// Plays the game's sound effects.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

class SFX_Controller : public engine::Component, public frame::SingleInstance<SFX_Controller> {
  public:
    static constexpr const char* kFallbackName = "SFX";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Plays the button click.
    void PlayClickSound();
};

}  // namespace ui
