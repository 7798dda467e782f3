#include "frame/frame_types.h"

#include "engine/content/registry.h"

namespace frame {

void registerTypes() {}

}  // namespace frame
