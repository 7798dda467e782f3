// Plays the game's sound effects on request. Callers test the SFX switch of GamePreferences;
// this holder plays whatever it is asked to.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace engine {
class AudioSource;
}
namespace frame {
class ReferenceManager;
}

namespace ui {

class SFX_Controller : public engine::Component, public frame::SingleInstance<SFX_Controller> {
  public:
    static constexpr const char* kFallbackName = "SFX";

    engine::Ref<frame::ReferenceManager> referenceManager;
    engine::Ref<engine::AudioSource> successSFX;
    engine::Ref<engine::AudioSource> failSFX;
    engine::Ref<engine::AudioSource> bonusSFX;
    engine::Ref<engine::AudioSource> clickSFX;

    /// Publishes this controller as the single instance (a later enabled one replaces it).
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);

    /// Each plays its source from the start, if it is assigned.
    void PlayClickSound();
    void PlaySuccessSound();
    void PlayFailSound();
    void PlayBonusSound();
    /// Plays the given source; a missing one is skipped.
    void PlaySpesificSFX(const engine::Ref<engine::AudioSource>& audio);
};

}  // namespace ui
