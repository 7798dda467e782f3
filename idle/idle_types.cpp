#include "idle/idle_types.h"

#include "engine/content/registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/idle_data.h"
#include "frame/game_preferences.h"
#include "frame/reference_manager.h"
#include "idle/arcade_manager.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "idle/upgrade_button.h"
#include "idle/world_manager.h"

namespace idle {

namespace {

/// Whether the template's root object carries a component of type `type`.
bool rootCarries(const engine::Template* tmpl, const char* type) {
    if (!tmpl) return false;
    const auto& def = tmpl->definition();
    auto it = def.find("components");
    if (it == def.end() || !it->is_array()) return false;
    for (const auto& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
}

void checkRowTemplate(engine::LoadContext& ctx, const char* field, const engine::Template* tmpl,
                      const char* component) {
    if (!tmpl)
        ctx.errorAt(field, "a catalogue with rows needs its row template");
    else if (!rootCarries(tmpl, component))
        ctx.errorAt(field, std::string("the row template \"") + tmpl->name() + "\" needs a " +
                               component + " on its root object");
}

/// Run-time lists of a catalogue must have an entry for every row.
void checkRowLists(engine::LoadContext& ctx, const char* assetField, bool present, size_t rows,
                   const char* countsName, size_t counts, const char* pricesName, size_t prices) {
    if (rows == 0) return;
    if (!present) {
        ctx.errorAt(assetField, "required with a catalogue of " + std::to_string(rows) + " rows");
        return;
    }
    const std::string need = " entries, the catalogue has " + std::to_string(rows) + " rows";
    if (counts < rows)
        ctx.errorAt(std::string(assetField) + "." + countsName,
                    "has " + std::to_string(counts) + need);
    if (prices < rows)
        ctx.errorAt(std::string(assetField) + "." + pricesName,
                    "has " + std::to_string(prices) + need);
}

void registerCatalogues(engine::Registry& r) {
    r.record<ObjectsModel>("ObjectsModel")
        .field("objPrefab", &ObjectsModel::objPrefab)
        .field("objPoints", &ObjectsModel::objPoints);
    r.record<BuildModel>("BuildModel")
        .field("itemSprite", &BuildModel::itemSprite)
        .field("itemTitle", &BuildModel::itemTitle)
        .field("itemDesc", &BuildModel::itemDesc)
        .field("itemPrefab", &BuildModel::itemPrefab);
    r.asset<CD_Build>("CD_Build")
        .field("ItemPrefab", &CD_Build::ItemPrefab)
        .field("buildItems", &CD_Build::buildItems)
        .check([](const CD_Build& c, engine::LoadContext& ctx) {
            if (c.buildItems.empty()) return;
            checkRowTemplate(ctx, "ItemPrefab", c.ItemPrefab, "BuildItem");
            for (size_t i = 0; i < c.buildItems.size(); ++i)
                if (!c.buildItems[i].itemPrefab.objPrefab)
                    ctx.errorAt("buildItems[" + std::to_string(i) + "].itemPrefab.objPrefab",
                                "every row needs the template of its building");
        });
    r.asset<RD_Build>("RD_Build")
        .field("buildAmounts", &RD_Build::buildAmounts)
        .field("buildPrices", &RD_Build::buildPrices);

    r.enumeration<UpgradeType>(
        "UpgradeType",
        {{"Default", 0}, {"Upgrade1", 1}, {"Upgrade2", 2}, {"Upgrade3", 3}, {"Upgrade4", 4}});
    r.record<UpgradeModel>("UpgradeModel")
        .field("ItemTitle", &UpgradeModel::ItemTitle)
        .field("ItemDesc", &UpgradeModel::ItemDesc)
        .field("ResearchType", &UpgradeModel::ResearchType)
        .field("ItemPrice", &UpgradeModel::ItemPrice)
        .field("ItemIcon", &UpgradeModel::ItemIcon)
        .field("UpgradeType", &UpgradeModel::UpgradeType);
    r.asset<CD_Upgrade>("CD_Upgrade")
        .field("UpgradeItemsCommon", &CD_Upgrade::UpgradeItemsCommon)
        .field("UpgradeItemsPink", &CD_Upgrade::UpgradeItemsPink)
        .field("ShopItemPrefab", &CD_Upgrade::ShopItemPrefab)
        .field("ShopItemPrefabPink", &CD_Upgrade::ShopItemPrefabPink)
        .field("MaxRetrievableScores", &CD_Upgrade::MaxRetrievableScores)
        .field("MaxRetrievableScoresPink", &CD_Upgrade::MaxRetrievableScoresPink)
        .field("isGold", &CD_Upgrade::isGold)
        .check([](const CD_Upgrade& c, engine::LoadContext& ctx) {
            if (!c.UpgradeItemsCommon.empty())
                checkRowTemplate(ctx, "ShopItemPrefab", c.ShopItemPrefab, "UpgradeItem");
        });
    r.asset<RD_Upgrade>("RD_Upgrade")
        .field("upgradeAmounts", &RD_Upgrade::upgradeAmounts)
        .field("upgradePrices", &RD_Upgrade::upgradePrices);
}

}  // namespace

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    registerCatalogues(r);
    registerIdleReport();
    r.component<IdleManager>("IdleManager")
        .field("referenceManager", &IdleManager::referenceManager)
        .field("data", &IdleManager::data)
        .field("statsData", &IdleManager::statsData)
        .op("IncreaseMoney", &IdleManager::IncreaseMoney)
        .op("DecreaseMoney", &IdleManager::DecreaseMoney)
        .op("IdleAction", &IdleManager::IdleAction);

    r.component<BuildItem>("BuildItem")
        .field("buildButton", &BuildItem::buildButton)
        .field("buildButtonGUI", &BuildItem::buildButtonGUI)
        .field("iconImage", &BuildItem::iconImage)
        .field("titleText", &BuildItem::titleText)
        .field("descText", &BuildItem::descText)
        .field("statusImage", &BuildItem::statusImage)
        .field("statusText", &BuildItem::statusText)
        .field("priceText", &BuildItem::priceText)
        .field("btnNo", &BuildItem::btnNo)
        .op("ButtonClick", &BuildItem::ButtonClick);
    r.component<Build>("Build")
        .field("referenceManager", &Build::referenceManager)
        .field("gamePreferences", &Build::gamePreferences)
        .field("cd_Build", &Build::cd_Build)
        .field("rd_Build", &Build::rd_Build)
        .field("data", &Build::data)
        .field("statsData", &Build::statsData)
        .field("ShopContainer", &Build::ShopContainer)
        .op("Initialize", &Build::Initialize)
        .op("BuildButton", &Build::BuildButton)
        .op("AddAmountToTotalBuildSpent", &Build::AddAmountToTotalBuildSpent)
        .check([](const Build& b, engine::LoadContext& ctx) {
            if (!b.cd_Build) return;
            checkRowLists(ctx, "rd_Build", b.rd_Build != nullptr, b.cd_Build->buildItems.size(),
                          "buildAmounts", b.rd_Build ? b.rd_Build->buildAmounts.size() : 0,
                          "buildPrices", b.rd_Build ? b.rd_Build->buildPrices.size() : 0);
        });

    r.component<UpgradeItem>("UpgradeItem")
        .field("upgradeButton", &UpgradeItem::upgradeButton)
        .field("upgradeButtonGUI", &UpgradeItem::upgradeButtonGUI)
        .field("iconImage", &UpgradeItem::iconImage)
        .field("titleText", &UpgradeItem::titleText)
        .field("descText", &UpgradeItem::descText)
        .field("statusImage", &UpgradeItem::statusImage)
        .field("statusText", &UpgradeItem::statusText)
        .field("priceText", &UpgradeItem::priceText)
        .field("actionText", &UpgradeItem::actionText)
        .field("btnNo", &UpgradeItem::btnNo)
        .op("ButtonClick", &UpgradeItem::ButtonClick);
    r.component<Upgrade>("Upgrade")
        .field("referenceManager", &Upgrade::referenceManager)
        .field("gamePreferences", &Upgrade::gamePreferences)
        .field("cd_Upgrade", &Upgrade::cd_Upgrade)
        .field("rd_Upgrade", &Upgrade::rd_Upgrade)
        .field("data", &Upgrade::data)
        .field("statsData", &Upgrade::statsData)
        .field("ShopContainer", &Upgrade::ShopContainer)
        .field("ShopContainerPink", &Upgrade::ShopContainerPink)
        .op("Initialize", &Upgrade::Initialize)
        .op("ResearchButton", &Upgrade::ResearchButton)
        .op("UpgradeValue", &Upgrade::UpgradeValue)
        .op("AddAmountToTotalUpgradeSpent", &Upgrade::AddAmountToTotalUpgradeSpent)
        .check([](const Upgrade& u, engine::LoadContext& ctx) {
            if (!u.cd_Upgrade) return;
            checkRowLists(ctx, "rd_Upgrade", u.rd_Upgrade != nullptr,
                          u.cd_Upgrade->UpgradeItemsCommon.size(), "upgradeAmounts",
                          u.rd_Upgrade ? u.rd_Upgrade->upgradeAmounts.size() : 0, "upgradePrices",
                          u.rd_Upgrade ? u.rd_Upgrade->upgradePrices.size() : 0);
        });

    r.enumeration<UpgradeButton::ButtonType>("ButtonType", {{"Left_Solar_Activate", 0},
                                                            {"Right_Solar_Activate", 1},
                                                            {"Boats_Activate", 2},
                                                            {"Wind_Turbine_Upgrade", 3},
                                                            {"Battery_Upgrade", 4},
                                                            {"Solar_Upgrade", 5},
                                                            {"Collect_Battery", 6},
                                                            {"Drone", 7},
                                                            {"BuyIsland", 8}});
    r.component<UpgradeButton>("UpgradeButton")
        .field("gameMechanic", &UpgradeButton::gameMechanic)
        .field("leanWindow", &UpgradeButton::leanWindow)
        .field("currentBattery", &UpgradeButton::currentBattery)
        .field("buttonType", &UpgradeButton::buttonType)
        .op("OnMouseDown", &UpgradeButton::OnMouseDown);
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
