#include "idle/idle_types.h"

#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/render/render_components.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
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

/// Whether the template's tree has a Button somewhere (the root first).
bool jsonHasButton(const engine::Json& def) {
    if (!def.is_object()) return false;
    if (def.contains("components") && def["components"].is_array())
        for (const auto& c : def["components"])
            if (c.is_object() && c.value("type", "") == "Button") return true;
    if (def.contains("children") && def["children"].is_array())
        for (const auto& child : def["children"])
            if (jsonHasButton(child)) return true;
    return false;
}

bool templateHasButton(const engine::Template* t) {
    return !t || jsonHasButton(t->definition());
}

/// Every per-world list has one entry per world, and the first page shown is one of them.
bool checkWorlds(const WorldManager& m, engine::LoadContext& ctx) {
    if (!m.worldData) return true;
    const size_t n = m.Items.size();
    bool ok = true;
    auto lengthError = [&](const char* field, size_t size) {
        ctx.field = field;
        ctx.error("has " + std::to_string(size) + " entries; every per-world list needs " +
                  std::to_string(n) + " (one per preview in Items)");
        ok = false;
    };
    if (n == 0) {
        ctx.field = "Items";
        ctx.error("needs at least one world preview");
        return false;
    }
    if (m.worldObjects.size() != n) lengthError("worldObjects", m.worldObjects.size());
    if (m.worldData->worldPrices.size() != n)
        lengthError("worldData.worldPrices", m.worldData->worldPrices.size());
    if (m.worldData->worldProfits.size() != n)
        lengthError("worldData.worldProfits", m.worldData->worldProfits.size());
    if (m.slider < 0 || size_t(m.slider) >= n) {
        ctx.field = "slider";
        ctx.error("world " + std::to_string(m.slider) + " is not one of the " + std::to_string(n) +
                  " worlds");
        ok = false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!m.Items[i]) {
            ctx.field = "Items[" + std::to_string(i) + "]";
            ctx.error("preview is not set");
            ok = false;
        }
        if (i < m.worldObjects.size() && !m.worldObjects[i]) {
            ctx.field = "worldObjects[" + std::to_string(i) + "]";
            ctx.error("world is not set");
            ok = false;
        }
    }
    return ok;
}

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
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        if (BoostManager::reportedBoost >= 0.0f) report["boost"] = BoostManager::reportedBoost;
        if (RewardManager::reportedPending >= 0)
            report["rewards_pending"] = RewardManager::reportedPending;
    });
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
        .field("referenceManager", &BoostManager::referenceManager)
        .field("data", &BoostManager::data)
        .required()
        .field("boostData", &BoostManager::boostData)
        .required()
        .field("BoostInfoPrefab", &BoostManager::BoostInfoPrefab)
        .field("boostTimeText", &BoostManager::boostTimeText)
        .field("currentBoostAmount", &BoostManager::currentBoostAmount)
        .op("BoostGame", &BoostManager::BoostGame);
    r.component<RewardManager>("RewardManager")
        .field("referenceManager", &RewardManager::referenceManager)
        .field("data", &RewardManager::data)
        .required()
        .field("rewardData", &RewardManager::rewardData)
        .required()
        .field("rewardText", &RewardManager::rewardText)
        .field("rewardButtonPrefab", &RewardManager::rewardButtonPrefab)
        .required()
        .field("rewardWindow", &RewardManager::rewardWindow)
        .required()
        .field("currentRewardNo", &RewardManager::currentRewardNo)
        .op("CollectRewardButton", &RewardManager::CollectRewardButton)
        .validate([](const RewardManager& m, engine::LoadContext& ctx) {
            if (templateHasButton(m.rewardButtonPrefab)) return true;
            ctx.field = "rewardButtonPrefab";
            ctx.error("template \"" + m.rewardButtonPrefab->name() +
                      "\" has no Button (a reward button must open its reward)");
            return false;
        });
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
    r.asset<CD_WorldData>("CD_WorldData")
        .field("worldPrices", &CD_WorldData::worldPrices)
        .required()
        .field("worldProfits", &CD_WorldData::worldProfits)
        .required();
    r.component<WorldManager>("WorldManager")
        .field("referenceManager", &WorldManager::referenceManager)
        .field("data", &WorldManager::data)
        .required()
        .field("worldData", &WorldManager::worldData)
        .required()
        .field("slider", &WorldManager::slider)
        .field("Items", &WorldManager::Items)
        .required()
        .field("BackButton", &WorldManager::BackButton)
        .field("NextButton", &WorldManager::NextButton)
        .field("PurchaseButton", &WorldManager::PurchaseButton)
        .field("worldObjects", &WorldManager::worldObjects)
        .required()
        .field("worldParent", &WorldManager::worldParent)
        .field("profitText", &WorldManager::profitText)
        .op("ButtonAction", &WorldManager::ButtonAction)
        .op("PurchaseButtonAction", &WorldManager::PurchaseButtonAction)
        .op("ButtonChecker", &WorldManager::ButtonChecker)
        .op("SetWorld", &WorldManager::SetWorld)
        .validate(checkWorlds);
    r.record<GroundPaint>("GroundPaint")
        .field("target", &GroundPaint::target)
        .field("color", &GroundPaint::color);
    r.component<WorldLook>("WorldLook")
        .field("sky", &WorldLook::sky)
        .field("zenith", &WorldLook::zenith)
        .field("horizon", &WorldLook::horizon)
        .field("fogColor", &WorldLook::fogColor)
        .field("sea", &WorldLook::sea)
        .field("deep", &WorldLook::deep)
        .field("shallow", &WorldLook::shallow)
        .field("sun", &WorldLook::sun)
        .field("sunColor", &WorldLook::sunColor)
        .field("ground", &WorldLook::ground);
    r.component<ArcadeManager>("ArcadeManager")
        .field("referenceManager", &ArcadeManager::referenceManager);
    registerMarket(r);
}

}  // namespace idle
