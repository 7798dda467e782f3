// A trap (a rolling log, a cart) that runs back and forth between two points, turned to face
// its way.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace levels {

class TrapMove : public engine::Component {
  public:
    /// Units per second.
    float moveSpeed = 0;
    engine::Ref<engine::SceneObject> pointA;
    engine::Ref<engine::SceneObject> pointB;
    /// The current leg runs from pointB to pointA when set, from pointA to pointB when clear.
    bool reverseMove = false;
    /// What is moved (this component's own object when moveThisObject is set).
    engine::Ref<engine::SceneObject> objectToUse;
    bool moveThisObject = false;
    // Run time: start of the current leg (game seconds), length of a leg, distance and
    // fraction of it covered.
    float startTime = 0;
    float journeyLength = 0;
    float distCovered = 0;
    float fracJourney = 0;

    /// Yaw (degrees) set at an end: toward pointA after a leg toward pointB, and the reverse.
    static constexpr float kYawTowardA = -15.0f;
    static constexpr float kYawTowardB = 165.0f;

    void start() override;
    void update() override;

  private:
    /// startTime at the clock's full precision.
    double legStart_ = 0;
};

}  // namespace levels
