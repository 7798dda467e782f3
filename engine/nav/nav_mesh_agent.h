// NavMeshAgent: moves its object over the navigation mesh toward a destination.
//
// The NavigationSystem steers every agent in its frame update (after the frame ticks and
// routines), on scaled time: the agent follows its path corridor, speeding up by
// `acceleration` to `speed`, keeps apart from other agents, turns to face its velocity by at
// most `angularSpeed` degrees a second, and writes its object's world position. It stops (and
// hasPath() turns false) once within `stoppingDistance` (at least 5 cm) of the end of its path.
// Moving the object by hand teleports the agent there, as warp() does.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class NavigationSystem;

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

class NavMeshAgent : public Component {
  public:
    float speed = 3.5f;
    float acceleration = 8;
    /// Degrees per second.
    float angularSpeed = 120;
    float radius = 0.5f;
    float height = 2;
    float stoppingDistance = 0;
    bool updateRotation = true;
    /// Steers around the other agents ahead (velocity sampling, the costly part of a crowd step);
    /// without it the agent still keeps apart from agents close by. Read when it is placed.
    bool avoidance = true;
    /// Halts along the path (slowing with `acceleration`); clearing it resumes.
    bool isStopped = false;

    /// Plans a path to the point of the mesh nearest `target`. False (and no change) when there
    /// is no mesh, the agent is not on it, or no mesh lies near the target. A target the agent
    /// cannot reach gives a partial path to the nearest reachable point.
    bool setDestination(Vec3 target);
    /// The point of the mesh the agent is heading for.
    Vec3 destination() const { return destination_; }
    /// Distance along the path to its end (0 without a path; while the path is being planned,
    /// the straight distance).
    float remainingDistance() const;
    bool hasPath() const { return hasPath_; }
    bool pathPending() const;
    NavPathStatus pathStatus() const { return status_; }
    Vec3 velocity() const;
    /// Whether the agent stands on the mesh.
    bool isOnNavMesh() const;
    /// Moves the agent to the mesh point nearest `position` (dropping its path); false if
    /// there is no mesh there.
    bool warp(Vec3 position);
    void resetPath();

    void onEnable() override;
    void onDisable() override;

  private:
    friend class NavigationSystem;
    NavigationSystem* system() const;
    int crowdIndex_ = -1;
    bool hasPath_ = false;
    NavPathStatus status_ = NavPathStatus::Invalid;
    Vec3 destination_{};
    Vec3 lastWritten_{};
    bool appliedStopped_ = false;
    float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
};

}  // namespace engine
