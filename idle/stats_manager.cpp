#include "idle/stats_manager.h"

#include "frame/reference_manager.h"

namespace idle {

void StatsManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void StatsManager::LoadSpesificStat(int32_t /*id*/) {}

}  // namespace idle
