#include "stations/stations_types.h"

#include "engine/content/registry.h"

namespace stations {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}

}  // namespace stations
