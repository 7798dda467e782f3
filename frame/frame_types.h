// Registers the game frame's component and asset types.
#pragma once

namespace frame {
void registerTypes();
}
