#include "idle/idle_types.h"

#include "engine/content/registry.h"
#include "frame/game_preferences.h"
#include "frame/reference_manager.h"
#include "idle/arcade_manager.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/on_resource_collect.h"
#include "idle/reward_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "idle/world_manager.h"

namespace idle {

namespace {

/// Reports a per-kind table whose length is not one entry per kind.
template <class List>
void checkKindTable(const List& list, const char* field, size_t wanted, engine::LoadContext& ctx) {
    if (list.size() == wanted) return;
    ctx.field = field;
    ctx.error("needs " + std::to_string(wanted) + " entries (one per kind), has " +
              std::to_string(list.size()));
}

void checkSet(bool set, const char* field, engine::LoadContext& ctx) {
    if (set) return;
    ctx.field = field;
    ctx.error("required reference is not set");
}

// The counters, the market and the fly-to effect. The counters' fields are also registered by
// the player's chopping code (which credits them); the checks here hold for every scene.
void registerMarket(engine::Registry& r) {
    constexpr size_t kinds = frame::kResourceKindCount;
    r.asset<ArcadeData>("ArcadeData")
        .validate([](const ArcadeData& data, engine::LoadContext& ctx) {
            for (size_t i = 0; i < data.CurrentResources.size(); ++i)
                if (!data.CurrentResources[i]) {
                    ctx.field = "CurrentResources[" + std::to_string(i) + "]";
                    ctx.error("every kind needs its counter asset");
                }
            if (data.ResourceToCoinMultiply <= 0) {
                ctx.field = "ResourceToCoinMultiply";
                ctx.error("the sale rate must be positive (units of kind 1 per coin), is " +
                          std::to_string(data.ResourceToCoinMultiply));
            }
        });
    r.component<OnResourceCollect>("OnResourceCollect")
        .field("duration", &OnResourceCollect::duration)
        .field("delay", &OnResourceCollect::delay)
        .field("maxAmount", &OnResourceCollect::maxAmount)
        .field("ResourceParent", &OnResourceCollect::ResourceParent)
        .required()
        .field("resourcePrefab", &OnResourceCollect::resourcePrefab)
        .required()
        .field("resourceTargetPositions", &OnResourceCollect::resourceTargetPositions)
        .required()
        .field("coinTargetPosition", &OnResourceCollect::coinTargetPosition)
        .required()
        .field("coinSprite", &OnResourceCollect::coinSprite)
        .validate([](const OnResourceCollect& c, engine::LoadContext& ctx) {
            checkKindTable(c.resourceTargetPositions, "resourceTargetPositions",
                           OnResourceCollect::kResourceTargets, ctx);
        });
    r.component<ArcadeManager>("ArcadeManager")
        .field("referenceManager", &ArcadeManager::referenceManager)
        .field("coinsManager", &ArcadeManager::coinsManager)
        .required()
        .field("onClicked", &ArcadeManager::onClicked)
        .validate([](const ArcadeManager& m, engine::LoadContext& ctx) {
            checkSet(m.ArcadeData != nullptr, "ArcadeData", ctx);
            checkSet(bool(m.MarketPanel), "MarketPanel", ctx);
            checkKindTable(m.ResourceLabels, "ResourceLabels", kinds, ctx);
            checkKindTable(m.ResourceSprites, "ResourceSprites", kinds, ctx);
            checkKindTable(m.ResourceImages, "ResourceImages", kinds, ctx);
            checkKindTable(m.ResourceTexts, "ResourceTexts", kinds, ctx);
        });
}

}  // namespace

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
    registerMarket(r);
}

}  // namespace idle
