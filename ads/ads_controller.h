// The game's ad moments: one scene-surviving controller.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ads {

class AdsController : public engine::Component {
  public:
    /// The first controller created; it lives for the whole run.
    static inline engine::Ref<AdsController> _instance;

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// The first one stays (its object survives scene loads); a later one removes its object.
    void awake() override { frame::publishPersistent(_instance, this); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace ads
