// Registers the ad component types.
#pragma once

namespace ads {
void registerTypes();
}
