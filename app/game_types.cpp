#include "app/game_types.h"

#include <cstdlib>

#include "comfort/comfort_types.h"
#include "ads/ads_types.h"
#include "areas/areas_types.h"
#include "engine/audio/audio_system.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "frame/frame_types.h"
#include "goals/goals_types.h"
#include "guide/guide_types.h"
#include "helpers/helpers_types.h"
#include "idle/idle_types.h"
#include "levels/levels_types.h"
#include "pads/pads_types.h"
#include "player/player_types.h"
#include "progress/level_progress.h"
#include "saves/save_notice.h"
#include "sound/sound_types.h"
#include "stack/stack_types.h"
#include "stations/counter_bubbles.h"
#include "stations/stations_types.h"
#include "ui/camera/camera_types.h"
#include "ui/ui_types.h"

namespace app {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    frame::registerTypes();
    guide::registerTypes();
    sound::registerTypes();
    ui::registerTypes();
    idle::registerTypes();
    levels::registerTypes();
    ads::registerTypes();
    player::registerTypes();
    stack::registerTypes();
    stations::registerTypes();
    helpers::registerTypes();
    progress::registerTypes();
    goals::registerTypes();
    pads::registerTypes();
    areas::registerTypes();
    ui::registerCameraTypes();
    comfort::registerTypes();
    saves::registerTypes();
}

std::string bakedNavigationDir() {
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
