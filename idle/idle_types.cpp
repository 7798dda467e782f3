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

namespace {

/// The root components of a template definition whose type is `type`.
const engine::Json* rootComponent(const engine::Template* t, const char* type) {
    if (!t) return nullptr;
    const engine::Json& def = t->definition();
    if (!def.contains("components") || !def["components"].is_array()) return nullptr;
    for (const auto& c : def["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

/// The line template must carry PrefabElements with a title and a value label.
bool checkStatsPrefab(const engine::Template* t, engine::LoadContext& ctx) {
    if (!t) return true;
    const engine::Json* c = rootComponent(t, "PrefabElements");
    if (c && c->contains("texts") && (*c)["texts"].is_array() && (*c)["texts"].size() >= 2)
        return true;
    ctx.field = "statsPrefab";
    ctx.error("template \"" + t->name() +
              "\" needs a PrefabElements on its root with texts [title, value]");
    return false;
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
    r.record<StatModel>("StatModel")
        .field("title", &StatModel::title)
        .field("value", &StatModel::value);
    r.asset<RD_StatsData>("RD_StatsData")
        .field("statsDescription", &RD_StatsData::statsDescription)
        .field("stats", &RD_StatsData::stats)
        .required()
        .validate([](const RD_StatsData& d, engine::LoadContext& ctx) {
            if (d.stats.size() >= RD_StatsData::kCounterLines) return true;
            ctx.field = "stats";
            ctx.error("needs at least 3 lines (taps, building spending, research spending), has " +
                      std::to_string(d.stats.size()));
            return false;
        });
    r.component<PrefabElements>("PrefabElements").field("texts", &PrefabElements::texts);
    r.component<StatsManager>("StatsManager")
        .field("referenceManager", &StatsManager::referenceManager)
        .field("statsData", &StatsManager::statsData)
        .required()
        .field("statsContainer", &StatsManager::statsContainer)
        .required()
        .field("statsPrefab", &StatsManager::statsPrefab)
        .required()
        .field("statsDescriptionText", &StatsManager::statsDescriptionText)
        .validate([](const StatsManager& m, engine::LoadContext& ctx) {
            return checkStatsPrefab(m.statsPrefab, ctx);
        });
    r.component<WorldManager>("WorldManager")
        .field("referenceManager", &WorldManager::referenceManager);
    r.component<ArcadeManager>("ArcadeManager")
        .field("referenceManager", &ArcadeManager::referenceManager);
}

}  // namespace idle
