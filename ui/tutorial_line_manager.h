// The guide line from the player to the next place to visit. Stations report through the single
// instance (`_instance`) when their step is done: `setCounter()` moves on to the next target,
// `setDisableLine()` hides the line until then, `doneTutorial()` ends the guide for good on the
// last target (stored under "Tutorial").
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace engine {
class LineRenderer;
class SceneObject;
}  // namespace engine
namespace frame {
class ReferenceManager;
}

namespace ui {

class TutorialLineManager : public engine::Component {
  public:
    /// The first manager created; a later one does not replace it.
    static inline engine::Ref<TutorialLineManager> _instance;

    engine::Ref<frame::ReferenceManager> referenceManager;
    /// The targets, in the order they are visited.
    std::vector<engine::Ref<engine::SceneObject>> tutorialPoint;
    /// The guide line (a two-point line on its own scene object).
    engine::Ref<engine::LineRenderer> line;
    /// The player, whose position is the line's first point.
    engine::Ref<engine::SceneObject> player;
    /// Index of the current target in tutorialPoint.
    int32_t counter = 0;

    /// Height above the world's zero level at which the line lies.
    static constexpr float kLineHeight = 0.1f;

    void awake() override { frame::publishIfNone(_instance, this); }
    void OnEnableInit(frame::ReferenceManager* hub);
    void update() override;

    /// Shows the line and moves on to the next target (never past the last one).
    void setCounter();
    /// Hides the line; the target stays.
    void setDisableLine();
    /// On the last target: deactivates the line's object and stores 1 under "Tutorial".
    void doneTutorial();
    /// Whether "Tutorial" holds a non-zero value (the guide has finished).
    bool isFinished() const;
};

}  // namespace ui
