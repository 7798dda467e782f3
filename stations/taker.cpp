// Placeholder body; the taker station is being written.
#include "stations/taker.h"

namespace stations {

void Taker::GetResource(engine::SceneObject*) {}

}  // namespace stations
