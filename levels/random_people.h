// A walker: walks with its navigation agent from one random destination to the next.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class NavMeshAgent;
}

namespace levels {

class RandomPeople : public engine::Component {
  public:
    /// Run time: the agent on the same object (a walker without one stands still).
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::SceneObject> destination;

    /// A walker closer than this to its destination picks the next one.
    static constexpr float kArriveDistance = 2.0f;

    void awake() override;
    /// Asks the agent for a path only when the destination (or where it stands) changed since
    /// the last request, or that request was refused: planning the same path every frame
    /// would cost the crowd a path query per walker per frame.
    void update() override;
    /// A random point of the people manager.
    void SetNewDestination();

  private:
    engine::Ref<engine::SceneObject> requestedFor_;
    engine::Vec3 requestedGoal_{};
    bool requestHeld_ = false;  // the last request was taken
};

}  // namespace levels
