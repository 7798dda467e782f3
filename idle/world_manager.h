// World purchases.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

class WorldManager : public engine::Component {
  public:
    engine::Ref<frame::ReferenceManager> referenceManager;

    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace idle
