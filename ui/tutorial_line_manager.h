// The guide line from the player to the next place to visit. Stations report through the single
// instance (`_instance`) when their step is done: `setCounter()` moves on to the next target,
// `setDisableLine()` hides the line until then, `doneTutorial()` ends the guide for good on the
// last target (stored under "Tutorial").
//
// A station reports through `reportStep(station)` / `hideAt(station)`, which act only when the
// station is the line's current target or one further on, so a station the guide does not point
// at never moves it. Once the guide has finished (or when a save already has "Tutorial" = 1),
// the hint line takes over: it shows the hint planner's next useful place, with a label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"
#include "guide/guide_planner.h"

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
    /// After the guide: show the planner's next useful place (a content switch).
    bool hints = true;
    /// The planner the hint line follows.
    engine::Ref<guide::GuidePlanner> planner;
    /// The hint line: like the guide line, told apart by its colour.
    engine::Ref<engine::LineRenderer> hintLine;
    /// Moved to the hint line's end; the label's card follows it on screen.
    engine::Ref<engine::SceneObject> hintEnd;
    /// Metres from the player beyond which the label stays on the line (so it stays in view).
    float hintLabelReach = 4.5f;
    /// The card at the hint line's end, shown with the line, and its label's object (a Text:
    /// "去船坞" …).
    engine::Ref<engine::SceneObject> hintCard;
    engine::Ref<engine::SceneObject> hintLabel;

    /// Height above the world's zero level at which the line lies.
    static constexpr float kLineHeight = 0.1f;

    void awake() override { frame::publishIfNone(_instance, this); }
    void OnEnableInit(frame::ReferenceManager* hub);
    void start() override;
    void update() override;

    /// Shows the line and moves on to the next target (never past the last one).
    void setCounter();
    /// Hides the line; the target stays.
    void setDisableLine();
    /// On the last target: deactivates the line's object and stores 1 under "Tutorial".
    void doneTutorial();
    /// Whether "Tutorial" holds a non-zero value (the guide has finished).
    bool isFinished() const;

    /// A station's step is done: if it is the current target or one further on, the line moves
    /// to the target after it (shown again). Other stations change nothing.
    void reportStep(const engine::SceneObject* station);
    /// A station wants the line hidden: only the current target's does.
    void hideAt(const engine::SceneObject* station);
    /// Where the line points now (the guide's target or the hint); not valid when it points
    /// nowhere (the guide finished and no hint).
    const guide::Plan& target() const { return target_; }
    /// "tutorial" or "hint": who chose the target.
    const char* source() const { return hinting_ ? "hint" : "tutorial"; }
    /// Changes each time the target changes.
    uint32_t targetVersion() const { return version_; }

  private:
    void setTarget(const guide::Plan& plan, bool hint);
    void showHint(bool on);
    void updateHint();
    int targetIndex(const engine::SceneObject* station) const;

    guide::Plan target_;
    /// The hint label's text (the place, and whether it advances the goal).
    std::string labelText_;
    std::vector<engine::Vec3> route_;  // the hint line's way, reused every frame
    bool hinting_ = false;
    uint32_t version_ = 0;
    int32_t shownCounter_ = -1;
    bool hintShown_ = true;
};

}  // namespace ui
