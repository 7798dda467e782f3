// Registers the idle economy's component types.
#pragma once

namespace idle {
void registerTypes();
}
