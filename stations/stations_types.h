// Registers the content types of this folder.
#pragma once

namespace stations {
void registerTypes();
}
