// The drone: shows up now and then, flies from one point to another and can be collected.
#pragma once

#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace levels {

class Drone : public engine::Component {
  public:
    /// The visible drone.
    engine::Ref<engine::SceneObject> droneMesh;
    /// One of these is spawned where the drone is collected.
    std::vector<const engine::Template*> explosionParticle;
    /// Seconds a spawned burst stays before it is removed (when it carries a Destroy).
    float explosionLifetime = 2.0f;
    engine::Ref<engine::SceneObject> pointA;
    engine::Ref<engine::SceneObject> pointB;
    /// Greatest distance flown per physics tick.
    float speed = 0;
    /// The countdown, in fixed steps per 1/60 game second: up by 0.01 while hidden, down by 0.05
    /// while flying; the drone appears at 25.
    float rewardTime = 0;
    /// Visible and flying.
    bool move = false;

    static constexpr float kShowAt = 25.0f;
    static constexpr float kCountUp = 0.01f;
    static constexpr float kCountDown = 0.05f;

    void update() override;
    void fixedUpdate() override;
    /// Bound to a tap on the drone.
    void Collect();

  private:
    void hideAtStart();
};

}  // namespace levels
