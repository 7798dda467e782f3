// Registers the content types of this folder.
#pragma once

namespace stack {
void registerTypes();
}
