#include "app/game_types.h"

#include "engine/audio/audio_system.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "frame/frame_types.h"

namespace app {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    frame::registerTypes();
}

void installEngineSystems(engine::World& world) {
    world.addSystem<engine::AudioSystem>(world);
    world.addSystem<engine::NavigationSystem>(world);
    world.addSystem<engine::PhysicsSystem>();
    world.addSystem<engine::RenderSystem>(world);
    world.addSystem<engine::TweenSystem>(world);
    world.addSystem<engine::ui::UiSystem>(world);
}

}  // namespace app
