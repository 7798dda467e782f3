/*
 * Makes the idle layer's components, assets, records and enumerations known to the engine's
 * registry under the names that content uses, and attaches checks that report bad content as it
 * loads. registerTypes is the entry point: it does its work once per process, adds figures to the
 * run report and registers the types, leaving the catalogues and the market to helpers. Some
 * checks search a template's JSON definition for a component; others compare list lengths and
 * references on the loaded object. Their findings go to the load context, and several checks carry
 * on after an error so that one load can show more than one.
 */
#include "idle/idle_types.h"

#include <cmath>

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
#include "idle/offline_earnings.h"
#include "idle/on_resource_collect.h"
#include "idle/reward_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "idle/upgrade_button.h"
#include "idle/world_manager.h"
#include "ui/splash_manager.h"

namespace idle {

namespace {

/// The root components of a template definition whose type is `type`.
const engine::Json* rootComponent(const engine::Template* t, const char* type) {
    // Null is accepted and gives null, as does a definition without a components array, so callers
    // need only test the result.
    if (!t) return nullptr;
    const engine::Json& def = t->definition();
    if (!def.contains("components") || !def["components"].is_array()) return nullptr;
    // The first match wins. The result points at the entry inside the definition rather than at a
    // copy, and entries that are not objects are passed over because value() would throw on them.
    for (const auto& c : def["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

/// The line template must carry PrefabElements with a title and a value label.
bool checkStatsPrefab(const engine::Template* t, engine::LoadContext& ctx) {
    // An unset template passes here because the field is registered as required; this check judges
    // only the contents of a template that is set.
    if (!t) return true;
    // The component and field names are plain strings that must match the registration of
    // PrefabElements further down. Two texts are the minimum, title first and value second; more
    // are accepted.
    const engine::Json* c = rootComponent(t, "PrefabElements");
    if (c && c->contains("texts") && (*c)["texts"].is_array() && (*c)["texts"].size() >= 2)
        return true;
    // The field is set before the error is raised so that the message belongs to the right field;
    // the other checks that use ctx.field keep this order.
    ctx.field = "statsPrefab";
    ctx.error("template \"" + t->name() +
              "\" needs a PrefabElements on its root with texts [title, value]");
    return false;
}

/// Whether the template's tree has a Button somewhere (the root first).
bool jsonHasButton(const engine::Json& def) {
    // Anything but a JSON object counts as having no button, which also ends the recursion on
    // malformed children.
    if (!def.is_object()) return false;
    if (def.contains("components") && def["components"].is_array())
        for (const auto& c : def["components"])
            if (c.is_object() && c.value("type", "") == "Button") return true;
    // Searches depth first and stops at the first button. A button nested two levels down is found
    // just as one on the root is, unlike in rootCarries, which looks at the root alone.
    if (def.contains("children") && def["children"].is_array())
        for (const auto& child : def["children"])
            if (jsonHasButton(child)) return true;
    return false;
}

// Null counts as having a button. The unset reference is left to the required field, and the
// caller can read the template's name after a false result without a null test.
bool templateHasButton(const engine::Template* t) {
    return !t || jsonHasButton(t->definition());
}

/// Every per-world list has one entry per world, and the first page shown is one of them.
bool checkWorlds(const WorldManager& m, engine::LoadContext& ctx) {
    // Without worldData there are no prices or profits to compare, and the registration already
    // marks that field as required.
    if (!m.worldData) return true;
    // The previews set the expected number of worlds; the other lists are measured against it, so
    // a missing preview shows up as errors on the other lists.
    const size_t n = m.Items.size();
    bool ok = true;
    // Records a wrong length but does not stop, so the remaining lists are still examined. With 4
    // previews and 3 prices, the message says that the list has 3 entries and needs 4.
    auto lengthError = [&](const char* field, size_t size) {
        ctx.field = field;
        ctx.error("has " + std::to_string(size) + " entries; every per-world list needs " +
                  std::to_string(n) + " (one per preview in Items)");
        ok = false;
    };
    // Returns at once, because with no worlds no slider value could be valid and the remaining
    // comparisons would only add follow-up errors.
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
    // The index starts at 0: with 3 worlds, 0 to 2 pass and 3 fails. The sign is tested before the
    // conversion to size_t, which would turn a negative value into a huge one.
    if (m.slider < 0 || size_t(m.slider) >= n) {
        ctx.field = "slider";
        ctx.error("world " + std::to_string(m.slider) + " is not one of the " + std::to_string(n) +
                  " worlds");
        ok = false;
    }
    // A list of the right length can still hold empty references, so each entry is tested and
    // reported with its index.
    for (size_t i = 0; i < n; ++i) {
        if (!m.Items[i]) {
            ctx.field = "Items[" + std::to_string(i) + "]";
            ctx.error("preview is not set");
            ok = false;
        }
        // worldObjects may be shorter than Items, since a wrong length was only reported above;
        // the bound keeps this access inside the list.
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
    // The length must match exactly, so extra entries are reported as well as missing ones. The
    // result is not returned: the caller goes on to its next table either way.
    if (list.size() == wanted) return;
    ctx.field = field;
    ctx.error("needs " + std::to_string(wanted) + " entries (one per kind), has " +
              std::to_string(list.size()));
}

// Takes a plain bool so that raw pointers and engine references can share the check; the caller
// converts each to true or false first.
void checkSet(bool set, const char* field, engine::LoadContext& ctx) {
    if (set) return;
    ctx.field = field;
    ctx.error("required reference is not set");
}

// The counters, the market and the fly-to effect. The counters' fields are also registered by
// the player's chopping code (which credits them); the checks here hold for every scene.
void registerMarket(engine::Registry& r) {
    // The market's labels, sprites, images and texts are all held to this one count, so adding a
    // resource kind means extending each of those tables in the content.
    constexpr size_t kinds = frame::kResourceKindCount;
    r.asset<ArcadeData>("ArcadeData")
        .validate([](const ArcadeData& data, engine::LoadContext& ctx) {
            // Every empty slot is reported with its own index, such as CurrentResources[2],
            // instead of stopping at the first.
            for (size_t i = 0; i < data.CurrentResources.size(); ++i)
                if (!data.CurrentResources[i]) {
                    ctx.field = "CurrentResources[" + std::to_string(i) + "]";
                    ctx.error("every kind needs its counter asset");
                }
            // Zero is refused along with negative rates; the smallest rate accepted is one above
            // zero if the field is whole.
            if (data.ResourceToCoinMultiply <= 0) {
                ctx.field = "ResourceToCoinMultiply";
                ctx.error("the sale rate must be positive (units of kind 1 per coin), is " +
                          std::to_string(data.ResourceToCoinMultiply));
            }
        });
    // A required() call qualifies the field() directly before it, so a new field must not be
    // placed between the two. The target list is measured against the effect's own
    // kResourceTargets, not against the number of resource kinds.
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
            // These checks are independent and none ends the lambda early, so a manager that lacks
            // its asset and also has a short table gets both messages.
            checkSet(m.ArcadeData != nullptr, "ArcadeData", ctx);
            checkSet(bool(m.MarketPanel), "MarketPanel", ctx);
            checkKindTable(m.ResourceLabels, "ResourceLabels", kinds, ctx);
            checkKindTable(m.ResourceSprites, "ResourceSprites", kinds, ctx);
            checkKindTable(m.ResourceImages, "ResourceImages", kinds, ctx);
            checkKindTable(m.ResourceTexts, "ResourceTexts", kinds, ctx);
        });
}

/// Whether the template's root object carries a component of type `type`.
bool rootCarries(const engine::Template* tmpl, const char* type) {
    // Null gives false, which is why checkRowTemplate handles the unset template first with a
    // message of its own.
    if (!tmpl) return false;
    const auto& def = tmpl->definition();
    auto it = def.find("components");
    if (it == def.end() || !it->is_array()) return false;
    // Children are not searched. Rows are made by copying the template and asking the new row
    // object itself for its component, so a component further down would not serve.
    for (const auto& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
}

void checkRowTemplate(engine::LoadContext& ctx, const char* field, const engine::Template* tmpl,
                      const char* component) {
    // The order of the branches matters: the last one reads the template's name and is reached
    // only when the template is not null.
    if (!tmpl)
        ctx.errorAt(field, "a catalogue with rows needs its row template");
    else if (!rootCarries(tmpl, component))
        ctx.errorAt(field, std::string("the row template \"") + tmpl->name() + "\" needs a " +
                               component + " on its root object");
}

/// Run-time lists of a catalogue must have an entry for every row.
void checkRowLists(engine::LoadContext& ctx, const char* assetField, bool present, size_t rows,
                   const char* countsName, size_t counts, const char* pricesName, size_t prices) {
    // A catalogue without rows needs no run-time asset, so nothing is reported even if the
    // reference is empty.
    if (rows == 0) return;
    // Stops after the missing asset, since the sizes passed in are then just zeros and would
    // produce two misleading length errors.
    if (!present) {
        ctx.errorAt(assetField, "required with a catalogue of " + std::to_string(rows) + " rows");
        return;
    }
    const std::string need = " entries, the catalogue has " + std::to_string(rows) + " rows";
    // Only a short list is an error; longer ones pass. With 5 rows and 4 counts, the message reads
    // "has 4 entries, the catalogue has 5 rows". Prices are tested separately, so both lists can
    // be reported together.
    if (counts < rows)
        ctx.errorAt(std::string(assetField) + "." + countsName,
                    "has " + std::to_string(counts) + need);
    if (prices < rows)
        ctx.errorAt(std::string(assetField) + "." + pricesName,
                    "has " + std::to_string(prices) + need);
}

// Registers the authored catalogues and their run-time lists. ObjectsModel comes ahead of
// BuildModel, which holds one in itemPrefab.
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
            // An empty catalogue makes no rows and is therefore valid without a row template.
            if (c.buildItems.empty()) return;
            checkRowTemplate(ctx, "ItemPrefab", c.ItemPrefab, "BuildItem");
            // Runs through all the rows, so several missing templates appear in one load, each
            // under its own path, such as buildItems[2].itemPrefab.objPrefab.
            for (size_t i = 0; i < c.buildItems.size(); ++i)
                if (!c.buildItems[i].itemPrefab.objPrefab)
                    ctx.errorAt("buildItems[" + std::to_string(i) + "].itemPrefab.objPrefab",
                                "every row needs the template of its building");
        });
    // The two lists run parallel to buildItems by index. Their lengths cannot be judged here,
    // because this asset does not know its catalogue; the check on Build, which refers to both,
    // does that.
    r.asset<RD_Build>("RD_Build")
        .field("buildAmounts", &RD_Build::buildAmounts)
        .field("buildPrices", &RD_Build::buildPrices);

    // Content uses these names while the code sees the numbers, so the pairs have to stay in step
    // with the enum.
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
            // The template is demanded only when the common list has rows, and its root must carry
            // the component registered as UpgradeItem.
            if (!c.UpgradeItemsCommon.empty())
                checkRowTemplate(ctx, "ShopItemPrefab", c.ShopItemPrefab, "UpgradeItem");
        });
    r.asset<RD_Upgrade>("RD_Upgrade")
        .field("upgradeAmounts", &RD_Upgrade::upgradeAmounts)
        .field("upgradePrices", &RD_Upgrade::upgradePrices);
}

}  // namespace

void registerTypes() {
    // Later calls return at once. Without the guard, a second call would add the report callback
    // again and repeat the registrations.
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda reads the static values when the report runs it, not now, so it shows the state
    // at that moment.
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        // A negative value means there is nothing to report and leaves the key out, while 0 is a
        // real figure and is written. The pending rewards follow the same rule.
        if (BoostManager::reportedBoost >= 0.0f) report["boost"] = BoostManager::reportedBoost;
        if (RewardManager::reportedPending >= 0)
            report["rewards_pending"] = RewardManager::reportedPending;
    });
    auto& r = engine::Registry::get();
    registerCatalogues(r);
    registerIdleReport();
    registerOfflineReport();
    r.component<OfflineEarnings>("OfflineEarnings")
        .field("data", &OfflineEarnings::data)
        .field("minimumAwaySeconds", &OfflineEarnings::minimumAwaySeconds)
        .field("earningsFraction", &OfflineEarnings::earningsFraction)
        .field("maximumHours", &OfflineEarnings::maximumHours)
        .field("loader", &OfflineEarnings::loader)
        .field("window", &OfflineEarnings::window)
        .field("awayText", &OfflineEarnings::awayText)
        .field("amountText", &OfflineEarnings::amountText)
        .field("collectButton", &OfflineEarnings::collectButton)
        .field("doubleButton", &OfflineEarnings::doubleButton)
        .op("Collect", &OfflineEarnings::Collect)
        .op("DoubleWithVideo", &OfflineEarnings::DoubleWithVideo)
        .check([](const OfflineEarnings& o, engine::LoadContext& ctx) {
            // Writing the test as !(x >= 0) also catches NaN, for which every ordered comparison
            // is false; x < 0 would let it through. isfinite then refuses infinity, and 0 stays
            // valid. The two checks below work the same way.
            if (!(o.minimumAwaySeconds >= 0.0) || !std::isfinite(o.minimumAwaySeconds))
                ctx.fieldError("minimumAwaySeconds", "must be a number of seconds, 0 or more");
            if (!(o.earningsFraction >= 0.0) || !std::isfinite(o.earningsFraction))
                ctx.fieldError("earningsFraction", "must be a fraction, 0 or more");
            if (!(o.maximumHours >= 0.0) || !std::isfinite(o.maximumHours))
                ctx.fieldError("maximumHours", "must be a number of hours, 0 or more");
        });
    // IncreaseMoney and DecreaseMoney are overloaded, so the casts select the versions with one
    // argument. Events bound to these operations therefore book a gain as a reward and a spending
    // without a ledger kind.
    r.component<IdleManager>("IdleManager")
        .field("referenceManager", &IdleManager::referenceManager)
        .field("data", &IdleManager::data)
        .field("statsData", &IdleManager::statsData)
        .op("IncreaseMoney",
            static_cast<void (IdleManager::*)(int32_t)>(&IdleManager::IncreaseMoney))
        .op("DecreaseMoney",
            static_cast<void (IdleManager::*)(int32_t)>(&IdleManager::DecreaseMoney))
        .op("IdleAction", &IdleManager::IdleAction);

    // The registered name must stay equal to the string that the CD_Build check looks for on the
    // root of the row template.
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
    // BuildButton is exposed with its row index as argument, while a row's own button goes through
    // BuildItem's ButtonClick.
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
            // Without a catalogue there are no rows to measure the lists against, so rd_Build is
            // not examined either.
            if (!b.cd_Build) return;
            // The sizes are replaced by 0 when rd_Build is null, because all arguments are
            // evaluated before the call and reading the lists would dereference null.
            // checkRowLists reports the missing asset before it looks at those zeros.
            checkRowLists(ctx, "rd_Build", b.rd_Build != nullptr, b.cd_Build->buildItems.size(),
                          "buildAmounts", b.rd_Build ? b.rd_Build->buildAmounts.size() : 0,
                          "buildPrices", b.rd_Build ? b.rd_Build->buildPrices.size() : 0);
        });

    // As with BuildItem, the name must match the string given to checkRowTemplate in the
    // CD_Upgrade check.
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
            // Follows the same pattern as the check on Build: no catalogue means nothing to
            // compare.
            if (!u.cd_Upgrade) return;
            // The row count comes from UpgradeItemsCommon, so with 6 common rows both run-time
            // lists need at least 6 entries.
            checkRowLists(ctx, "rd_Upgrade", u.rd_Upgrade != nullptr,
                          u.cd_Upgrade->UpgradeItemsCommon.size(), "upgradeAmounts",
                          u.rd_Upgrade ? u.rd_Upgrade->upgradeAmounts.size() : 0, "upgradePrices",
                          u.rd_Upgrade ? u.rd_Upgrade->upgradePrices.size() : 0);
        });

    // Content stores a button's type by these names, so renaming one here breaks the content that
    // uses it even though the code still compiles.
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
    // data and boostData must be set in the content; the prefab, the text and the reference
    // manager may be left empty as far as the registration is concerned.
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
            // The button may sit anywhere in the template's tree, not only on its root.
            if (templateHasButton(m.rewardButtonPrefab)) return true;
            ctx.field = "rewardButtonPrefab";
            // The pointer can be read here: templateHasButton returns true for null, so this line
            // is reached only with a template that is set.
            ctx.error("template \"" + m.rewardButtonPrefab->name() +
                      "\" has no Button (a reward button must open its reward)");
            return false;
        });
    r.record<StatModel>("StatModel")
        .field("title", &StatModel::title)
        .field("value", &StatModel::value)
        .field("icon", &StatModel::icon);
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
    // checkStatsPrefab looks up this type name and the field name "texts" in the raw JSON, so a
    // change to either has to be made in both places.
    r.component<PrefabElements>("PrefabElements")
        .field("texts", &PrefabElements::texts)
        .field("icon", &PrefabElements::icon);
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
            // Passes the verdict straight on; the helper has already reported the error by the
            // time it returns false.
            return checkStatsPrefab(m.statsPrefab, ctx);
        });
    // The lists are required here, but their lengths are checked on WorldManager, because the
    // number of worlds is known only from its Items.
    r.asset<CD_WorldData>("CD_WorldData")
        .field("worldPrices", &CD_WorldData::worldPrices)
        .required()
        .field("worldProfits", &CD_WorldData::worldProfits)
        .required();
    // checkWorlds ties Items, worldObjects and the price and profit lists of worldData together,
    // so adding a world means adding one entry to each of the four.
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
        .field("ownedBadge", &WorldManager::ownedBadge)
        .field("purchaseLabel", &WorldManager::purchaseLabel)
        .field("buyText", &WorldManager::buyText)
        .field("buyAgainText", &WorldManager::buyAgainText)
        .field("buyAgainScale", &WorldManager::buyAgainScale)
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
