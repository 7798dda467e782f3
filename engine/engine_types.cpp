/*
 * Calls the registration function of each engine module, once per process however often it is
 * asked. The static flag is set before the calls, so a nested call would return at once instead of
 * starting over.
 */
#include "engine/engine_types.h"

#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/content/registry.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/tween/ease.h"
#include "engine/ui/ui_component.h"

namespace engine {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each engine module adds its registration call here.
    registerTweenTypes();
    registerAnimationTypes();
    registerAudioTypes();
    registerNavigationTypes();
    registerPhysicsTypes();
    registerCameraTypes();
    registerRenderTypes();
    ui::registerUiTypes();
}

}  // namespace engine
