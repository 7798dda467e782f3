// Registers the level and world-prop component types.
#pragma once

namespace levels {
void registerTypes();
}
