/*
 * Keeps a walker going between random points. awake() finds the agent and draws the first
 * destination; update() requests the path and draws again on arrival.
 */
#include "levels/random_people.h"

#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/scene_object.h"
#include "levels/people_manager.h"

namespace levels {

void RandomPeople::awake() {
    agent = object()->getComponent<engine::NavMeshAgent>();
    SetNewDestination();
}

void RandomPeople::SetNewDestination() {
    if (PeopleManager* manager = PeopleManager::Instance()) destination = manager->RandomPoint();
}

void RandomPeople::update() {
    engine::SceneObject* target = destination.get();
    // Also covers a manager that was not available in awake(): the draw is repeated each frame
    // until it yields a point.
    if (!target) {
        SetNewDestination();
        return;
    }
    const engine::Vec3 goal = target->position();
    if (engine::NavMeshAgent* a = agent.get()) {
        if (!requestHeld_ || requestedFor_.get() != target || !(requestedGoal_ == goal)) {
            requestHeld_ = a->setDestination(goal);
            requestedFor_ = target;
            requestedGoal_ = goal;
        }
    }
    // The same point may be drawn again; the next update then simply draws once more.
    if (engine::distance(object()->position(), goal) < kArriveDistance) SetNewDestination();
}

}  // namespace levels
