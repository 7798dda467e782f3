// Registration of every game type (all the game's folders) with the content registry.
#pragma once

namespace game {
/// Registers the components and assets of every folder of the game; calling it again does nothing.
void registerTypes();
}  // namespace game
