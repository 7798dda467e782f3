// Registers the player's component and record types, and its parts of the run report.
#pragma once

namespace engine {
class World;
}

namespace player {
void registerTypes();
/// Keeps what the run report shows of the running scene (called before it is torn down).
void captureRunReport(engine::World& world);
}  // namespace player
