// Registration of every game type (all subsystems) with the content registry, and the engine
// systems a running world needs.
#pragma once

namespace engine {
class World;
}

namespace app {
void registerGameTypes();
/// Adds physics, tweens, navigation, audio and the other engine systems to a world.
void installEngineSystems(engine::World& world);
}  // namespace app
