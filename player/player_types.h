// Registers the player's component and record types, and its parts of the run report.
#pragma once

namespace player {
void registerTypes();
}
