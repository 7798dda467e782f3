// The settings window: music, sound, credits, language, more games.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

class SettingsManager : public engine::Component {
  public:
    engine::Ref<frame::ReferenceManager> referenceManager;

    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace ui
