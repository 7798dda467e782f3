#pragma once

namespace engine {
/// Registers NavSurface, NavObstacle and NavMeshAgent.
void registerNavigationTypes();
}  // namespace engine
