// The background music player: one per run, surviving scene changes.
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

class AudioManager : public engine::Component {
  public:
    /// The registered music player, or null; never creates one.
    static AudioManager* Instance() { return instance_.get(); }

    engine::Ref<frame::ReferenceManager> referenceManager;
    /// The music volume set at creation.
    float defaultBgmVolume = 0.1f;
    /// The audio source on the same scene object, looked up at creation.
    engine::Ref<engine::AudioSource> bgmSource;

    /// The first one stays (its object survives scene loads) and sets its source to loop at
    /// defaultBgmVolume; a later one removes its own object, so the music does not restart.
    void awake() override;
    /// Starts the music if it has a clip and is not already playing.
    void start() override;
    void OnEnableInit(frame::ReferenceManager* hub);

    /// Starts the music from the start of the clip (if there is a source).
    void PlayBGM();
    void StopBGM();

  private:
    static inline engine::Ref<AudioManager> instance_;
};

}  // namespace ui
