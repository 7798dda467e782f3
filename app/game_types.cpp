/*
 * Forwards game type registration to the game module and adds the engine's systems to a world,
 * giving the navigation system its folder of baked meshes on the way.
 */
#include "app/game_types.h"

#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/game_types.h"
#include "stations/counter_bubbles.h"

namespace app {

void registerGameTypes() {
    game::registerTypes();
}

std::string bakedNavigationDir() {
    // The variable is read at run time on each call and wins over the folder compiled in; with
    // neither of them the result is empty.
    if (const char* env = std::getenv("DRIFTWOOD_BAKED_NAV")) return env;  // "": none
#ifdef DRIFTWOOD_BAKED_NAV
    return DRIFTWOOD_BAKED_NAV;
#else
    return {};
#endif
}

void installEngineSystems(engine::World& world) {
    world.addSystem<engine::AudioSystem>(world);
    world.addSystem<engine::NavigationSystem>(world)->bakedDirectory = bakedNavigationDir();
    world.addSystem<engine::PhysicsSystem>();
    world.addSystem<engine::RenderSystem>(world);
    world.addSystem<engine::TweenSystem>(world);
    world.addSystem<engine::ui::UiSystem>(world);
    world.addSystem<stations::CounterBubbleLayout>(world);
}

}  // namespace app
