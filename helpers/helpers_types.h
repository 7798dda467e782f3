// Registers the content types of this folder.
#pragma once

namespace helpers {
void registerTypes();
}
