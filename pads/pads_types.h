// Registers the content types of this folder.
#pragma once

namespace pads {
void registerTypes();
}
