#include "stack/stack_types.h"

#include "engine/content/registry.h"

namespace stack {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}

}  // namespace stack
