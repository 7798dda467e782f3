// Registration of every game type (all subsystems) with the content registry, and the engine
// systems a running world needs.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace app {
void registerGameTypes();
/// Adds physics, tweens, navigation, audio and the other engine systems to a world.
void installEngineSystems(engine::World& world);
/// The navigation meshes baked with the game by `driftwood_navbake` (environment
/// DRIFTWOOD_BAKED_NAV, "" for none; else the build's folder); empty when there are none.
std::string bakedNavigationDir();
}  // namespace app
