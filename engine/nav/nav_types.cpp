/*
 * Describes the three navigation components to the shared Registry, tying string names to pointers
 * to their public members.
 */
#include "engine/nav/nav_types.h"

#include "engine/content/registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_surface.h"

namespace engine {

void registerNavigationTypes() {
    auto& r = Registry::get();
    r.component<NavSurface>("NavSurface")
        .field("size", &NavSurface::size)
        .field("center", &NavSurface::center);
    r.component<NavObstacle>("NavObstacle")
        .field("size", &NavObstacle::size)
        .field("center", &NavObstacle::center);
    // The private state (path, status, crowd slot) is not registered, so it is rebuilt at run
    // time. resetPath() is registered as an operation, the others as fields.
    r.component<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("avoidance", &NavMeshAgent::avoidance)
        .field("isStopped", &NavMeshAgent::isStopped)
        .op("ResetPath", &NavMeshAgent::resetPath);
}

}  // namespace engine
