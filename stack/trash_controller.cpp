/*
 * Runs a hold-to-confirm wait for the player standing in the trigger, then hands the carried items
 * to the player's own stack component to throw away. Entering stores the visitor and arms the
 * point, update counts the time and fires once, and leaving stops a running throw-away and clears
 * the state.
 */
#include "stack/trash_controller.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "stack/player_collectable.h"

namespace stack {

namespace {

PlayerCollectable* playerStackOf(engine::Collider& other) {
    engine::SceneObject* entering = other.object();
    // Only the object that owns the collider is tested, not its parents.
    if (!entering || entering->tag() != "Player") return nullptr;
    return entering->getComponent<PlayerCollectable>();
}

bool carriesSomething(const PlayerCollectable& stack) {
    const engine::SceneObject* parent = stack.StackParent.get();
    return parent && parent->childCount() > 0;
}

}  // namespace

void TrashController::onTriggerEnter(engine::Collider& other) {
    PlayerCollectable* stack = playerStackOf(other);
    if (!stack) return;
    // A new entry replaces any earlier visitor and restarts the wait.
    visitor_ = engine::Ref<PlayerCollectable>(stack);
    held_ = 0.0f;
    armed_ = true;
    showRing(0.0f);
}

void TrashController::onTriggerExit(engine::Collider& other) {
    PlayerCollectable* stack = playerStackOf(other);
    // An exit by a stack other than the current visitor must not cancel the visitor's wait.
    if (!stack || stack != visitor_.get()) return;
    if (stack->isTrashing) {
        stack->stopTrashing();
        engine::traceEvent("trash_stopped", [&] {
            const engine::SceneObject* parent = stack->StackParent.get();
            return nlohmann::json{{"left", parent ? int(parent->childCount()) : 0}};
        });
    }
    visitor_ = {};
    held_ = 0.0f;
    armed_ = false;
    showRing(0.0f);
}

void TrashController::update() {
    PlayerCollectable* stack = visitor_.get();
    if (!stack) return;
    if (!armed_) {
        // The ring stays full while the items leave, and empties with the stack.
        showRing(stack->isTrashing ? 1.0f : 0.0f);
        return;
    }
    // An empty back has nothing to ask about: the wait starts with the first carried item.
    if (!carriesSomething(*stack) || stack->isTrashing) {
        // Running out of items midway loses the time gathered so far.
        held_ = 0.0f;
        showRing(0.0f);
        return;
    }
    held_ += world().time().deltaTime;
    if (held_ < holdSeconds) {
        showRing(holdFraction());
        return;
    }
    // Disarming makes later frames take the early branch above, so the throw-away is not started
    // again each frame.
    armed_ = false;
    showRing(1.0f);
    stack->trashAllCollect(trashPos.get());
}

float TrashController::holdFraction() const {
    // Avoids dividing by zero. With no wait set, update fires on the first frame that finds a
    // carried item.
    if (holdSeconds <= 0.0f) return armed_ ? 1.0f : 0.0f;
    // Half a second into a two-second wait gives 0.25.
    return std::clamp(held_ / holdSeconds, 0.0f, 1.0f);
}

void TrashController::showRing(float fraction) {
    if (engine::ui::ProgressRing* r = ring.get()) r->setFill(fraction);
}

}  // namespace stack
