/*
 * Connects a component to its world: enabling, tick subscriptions and routines are all passed on
 * to the world or its scheduler, with the component as the owner where one is needed. The calls go
 * through world_, so it must be set before any of them is used.
 */
#include "engine/scene/component.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().setComponentEnabled(this, enabled);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

// Reached only when no override replaces it or an override calls it; either way the component
// leaves the frame list.
void Component::update() {
    world().unsubscribeTick(this, TickKind::Frame);
}
void Component::fixedUpdate() {
    world().unsubscribeTick(this, TickKind::Physics);
}
void Component::lateUpdate() {
    world().unsubscribeTick(this, TickKind::Late);
}

RoutineId Component::startRoutine(Routine routine) {
    return world().scheduler().start(this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) {
    world().scheduler().stop(id);
}
void Component::stopAllRoutines() {
    world().scheduler().stopAll(this);
}
bool Component::routineRunning(RoutineId id) const {
    return world().scheduler().running(id);
}
void Component::invoke(std::function<void()> call, float seconds) {
    world().scheduler().invoke(this, std::move(call), seconds);
}
void Component::cancelInvokes() {
    world().scheduler().cancelInvokes(this);
}

}  // namespace engine
