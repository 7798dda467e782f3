// The first-run tutorial panel: shown once on the first launch, otherwise the investor object
// is shown instead.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
}
namespace frame {
class ReferenceManager;
}

namespace ui {

class TutorialManager : public engine::Component {
  public:
    engine::Ref<frame::ReferenceManager> referenceManager;
    /// Index of the page shown.
    int32_t tutorialID = 0;
    /// Shown when the panel is done or skipped.
    engine::Ref<engine::SceneObject> investorObj;
    /// The panel's root.
    engine::Ref<engine::SceneObject> tutorialParent;
    /// The pages, in order.
    std::vector<engine::Ref<engine::SceneObject>> tutorialSections;

    void start() override;
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Shows the next page; after the last one hides the panel and shows the investor object.
    /// Does nothing once the panel is closed.
    void TipsButton();
    /// The panel has been passed or skipped.
    bool isDone() const { return done_; }

  private:
    void finish();
    bool done_ = false;
};

}  // namespace ui
