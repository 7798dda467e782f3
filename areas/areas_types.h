// Registers the content types of this folder.
#pragma once

namespace areas {
void registerTypes();
}
