// The trash point: it asks before it throws anything away. A player carrying something who walks
// into its trigger volume has to stay there for `holdSeconds` (its ring fills meanwhile) before
// the carried items leave, one by one; stepping off first, or while they leave, stops it.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class ProgressRing;
}

namespace stack {

class PlayerCollectable;

class TrashController : public engine::Component {
  public:
    /// The marker the thrown-away items fly to.
    engine::Ref<engine::SceneObject> trashPos;
    /// Game seconds the player stays on the point before the first item leaves.
    float holdSeconds = 1.0f;
    /// Shows how much of the wait has passed (optional).
    engine::Ref<engine::ui::ProgressRing> ring;

    /// Entering arms the point once per visit; items picked up after the throw-away stay.
    void onTriggerEnter(engine::Collider& other) override;
    /// Stepping off cancels the wait and stops a throw-away that is running.
    void onTriggerExit(engine::Collider& other) override;
    void update() override;

    /// The share of the wait that has passed, 0..1.
    float holdFraction() const;

  private:
    void showRing(float fraction);
    engine::Ref<PlayerCollectable> visitor_;
    float held_ = 0.0f;
    bool armed_ = false;
};

}  // namespace stack
