// The guide line from the player to the next place to visit.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ui {

class TutorialLineManager : public engine::Component {
  public:
    /// The first manager created; a later one does not replace it.
    static inline engine::Ref<TutorialLineManager> _instance;

    engine::Ref<frame::ReferenceManager> referenceManager;

    void awake() override { frame::publishIfNone(_instance, this); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Shows the guide line and moves it on to its next target.
    void setCounter();
    /// Hides the guide line.
    void setDisableLine();
    /// Ends the tutorial once the last target has been reached.
    void doneTutorial();
};

}  // namespace ui
