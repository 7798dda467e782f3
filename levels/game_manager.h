// Level set-up and the level win.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace levels {

class GameManager : public engine::Component {
  public:
    /// The first GameManager created; a later one does not replace it.
    static inline engine::Ref<GameManager> instance;

    engine::Ref<frame::ReferenceManager> referenceManager;

    void awake() override { frame::publishIfNone(instance, this); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace levels
