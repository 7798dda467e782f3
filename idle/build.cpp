#include "idle/build.h"

#include "frame/reference_manager.h"

namespace idle {

void Build::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void Build::Initialize() {}

}  // namespace idle
