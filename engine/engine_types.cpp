#include "engine/engine_types.h"

#include "engine/content/registry.h"

namespace engine {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each engine module adds its registration call here.
}

}  // namespace engine
