#include "idle/upgrade.h"

#include "frame/reference_manager.h"

namespace idle {

void Upgrade::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void Upgrade::Initialize() {}

}  // namespace idle
