#include "idle/idle_types.h"

#include "engine/content/registry.h"
#include "frame/game_preferences.h"
#include "frame/reference_manager.h"
#include "idle/arcade_manager.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "idle/world_manager.h"

namespace idle {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.component<IdleManager>("IdleManager")
        .field("referenceManager", &IdleManager::referenceManager);
    r.component<Build>("Build")
        .field("referenceManager", &Build::referenceManager)
        .field("gamePreferences", &Build::gamePreferences);
    r.component<Upgrade>("Upgrade")
        .field("referenceManager", &Upgrade::referenceManager)
        .field("gamePreferences", &Upgrade::gamePreferences);
    r.component<BoostManager>("BoostManager")
        .field("referenceManager", &BoostManager::referenceManager);
    r.component<RewardManager>("RewardManager")
        .field("referenceManager", &RewardManager::referenceManager);
    r.component<StatsManager>("StatsManager")
        .field("referenceManager", &StatsManager::referenceManager);
    r.component<WorldManager>("WorldManager")
        .field("referenceManager", &WorldManager::referenceManager);
    r.component<ArcadeManager>("ArcadeManager")
        .field("referenceManager", &ArcadeManager::referenceManager);
}

}  // namespace idle
