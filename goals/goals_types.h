// Registers the content types of this folder.
#pragma once

namespace goals {
void registerTypes();
}
