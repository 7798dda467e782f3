#include "app/game_types.h"

#include "engine/render/render_components.h"
#include "engine/scene/world.h"
#include "frame/frame_types.h"

namespace app {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    frame::registerTypes();
}

void installEngineSystems(engine::World& world) {
    world.addSystem<engine::RenderSystem>(world);
}

}  // namespace app
