// Registers the interface shell's component types.
#pragma once

namespace ui {
void registerTypes();
/// Settings, panels, sound, effects and start screens (called by registerTypes).
void registerShellTypes();
}  // namespace ui
