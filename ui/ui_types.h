// Registers the interface shell's component types.
#pragma once

namespace ui {
void registerTypes();
}
