// What content marks for navigation: walkable boxes and boxes that cut holes in the mesh.
// Both are placed, rotated and scaled by their object; the navigation mesh is built from them
// when a scene has been built (NavigationSystem::build).
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

/// A walkable box: its top face (and any gentle slope of it) becomes navigation mesh.
class NavSurface : public Component {
  public:
    /// x and z: extent; y: thickness. In the object's local space.
    Vec3 size{10, 0.2f, 10};
    /// Centre of the box in the object's local space.
    Vec3 center{0, -0.1f, 0};
};

/// A box agents may not enter: the floor under it is cut out of the mesh, widened by the agent
/// radius the mesh is built for.
class NavObstacle : public Component {
  public:
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0.5f, 0};
};

}  // namespace engine
