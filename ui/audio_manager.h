// The background music player: one per run, surviving scene changes.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

class AudioManager : public engine::Component {
  public:
    /// The registered music player, or null; never creates one.
    static AudioManager* Instance() { return instance_.get(); }

    engine::Ref<frame::ReferenceManager> referenceManager;
    float defaultBgmVolume = 0.1f;

    /// The first one stays (its object survives scene loads); a later one removes its object.
    void awake() override { frame::publishPersistent(instance_, this); }
    void OnEnableInit(frame::ReferenceManager* hub);

  private:
    static inline engine::Ref<AudioManager> instance_;
};

}  // namespace ui
