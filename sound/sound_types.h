// Registers the feedback sounds' types.
#pragma once

namespace sound {

void registerTypes();

}  // namespace sound
