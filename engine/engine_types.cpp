#include "engine/engine_types.h"

#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"

namespace engine {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each engine module adds its registration call here.
    registerCameraTypes();
    registerRenderTypes();
}

}  // namespace engine
