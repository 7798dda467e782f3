/*
 * Sells research levels and turns the levels owned into effect shares. start() restores levels and
 * prices and grants their effects; Initialize() later builds the rows through GetVariables(),
 * CreateUpgradePrefabs() and LoadUpgrades(), in that order. A row's press reaches
 * ResearchButton(), which takes the money, updates rd_Upgrade, the row's labels and the preference
 * store, and then grants the effects anew. The row index ties together the catalogue, the arrays
 * of rd_Upgrade and the label lists. upgradeObjectsLength is 0 until GetVariables() has run, so
 * earlier purchases are refused.
 */
#include "idle/upgrade.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"
#include "frame/game_events.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "idle/build.h"
#include "idle/catalogue_rows.h"
#include "idle/idle_manager.h"
#include "idle/stats_manager.h"
#include "ui/sfx_controller.h"

namespace idle {

namespace {
const engine::ui::CodeText kResearchAction{"研究", "idle/upgrade"};
}  // namespace

void UpgradeItem::ButtonClick() {
    if (Upgrade* upgrade = Upgrade::Instance()) upgrade->ResearchButton(btnNo);
}

void Upgrade::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void Upgrade::start() {
    // The levels of earlier runs count from the first frame, not from the loader's 100th.
    if (rd_Upgrade) {
        restoreRows(world(), rd_Upgrade->upgradeAmounts, rd_Upgrade->upgradePrices,
                    frame::keys::researchStatus, frame::keys::researchPrice);
    }
    grantEffects();
}

// Recomputes each total from the levels instead of adding a difference, so repeated calls do not
// count a level twice. Rows with the same effect add up: level 3 at 0.5 and level 2 at 1.0 give
// 3.5.
void Upgrade::grantEffects() const {
    effects::Effects* effects = effects::Effects::Instance();
    if (!effects) return;
    std::array<double, effects::kEffectCount> granted{};
    const size_t rows = cd_Upgrade ? cd_Upgrade->UpgradeItemsCommon.size() : 0;
    for (size_t i = 0; i < rows; ++i) {
        const UpgradeModel& model = cd_Upgrade->UpgradeItemsCommon[i];
        const auto effect = size_t(model.Effect);
        // Keeps a bad catalogue value from indexing past the array; a negative one becomes a huge
        // size_t and is skipped as well.
        if (effect >= effects::kEffectCount) continue;
        const int32_t level = valueAt(rd_Upgrade ? &rd_Upgrade->upgradeAmounts : nullptr, i);
        // A stored level of 14 counts as 10 and a negative one as 0.
        granted[effect] += double(std::clamp(level, 0, kMaxLevel)) * model.EffectPerLevel;
    }
    // Effects without a level are set too, to 0, so a share from an earlier call does not linger.
    for (size_t e = 0; e < effects::kEffectCount; ++e)
        effects->setShare(effects::Source::Research, effects::Effect(e), granted[e]);
}

std::string Upgrade::EffectText(size_t row, int32_t level) const {
    if (!cd_Upgrade || row >= cd_Upgrade->UpgradeItemsCommon.size()) return {};
    const UpgradeModel& model = cd_Upgrade->UpgradeItemsCommon[row];
    // Clamped first, so level + 1 below cannot pass the top level.
    level = std::clamp(level, 0, kMaxLevel);
    std::string text = effects::describe(model.Effect, double(level) * model.EffectPerLevel);
    if (level >= kMaxLevel) return text;
    // "容量 +3 → +4": the next level's amount without repeating the effect's name.
    return text + " → " +
           effects::describeAmount(model.Effect, double(level + 1) * model.EffectPerLevel);
}

void Upgrade::showEffect(size_t row, int32_t level) const {
    setLabel(refAt(effectTexts, row), EffectText(row, level));
}

void Upgrade::Initialize() {
    if (!data || !data->loadUpgrade) return;
    GetVariables();
}

void Upgrade::GetVariables() {
    // Set before anything else here: the container height and the number of rows follow from it,
    // and ResearchButton() uses it as its upper bound.
    upgradeObjectsLength = cd_Upgrade ? int32_t(cd_Upgrade->UpgradeItemsCommon.size()) : 0;
    setContainerHeight(ShopContainer.get(), upgradeObjectsLength, kRowHeight);
    // Has to happen before the rows are made, because LoadUpgrades() fills them from these two
    // arrays.
    if (rd_Upgrade) {
        restoreRows(world(), rd_Upgrade->upgradeAmounts, rd_Upgrade->upgradePrices,
                    frame::keys::researchStatus, frame::keys::researchPrice);
    }
    CreateUpgradePrefabs();
}

void Upgrade::CreateUpgradePrefabs() {
    const auto rows = size_t(upgradeObjectsLength);
    // Every list gets its full size up front, filled with empty references. A row that cannot be
    // made then leaves a gap instead of shifting the later rows to wrong indices.
    upgradeButtons.assign(rows, {});
    statusImages.assign(rows, {});
    statusTexts.assign(rows, {});
    priceTexts.assign(rows, {});
    effectTexts.assign(rows, {});
    for (size_t i = 0; i < rows; ++i) {
        // The catalogue needs no null check here when called from GetVariables(), which sets the
        // length to 0 without one.
        const UpgradeModel& model = cd_Upgrade->UpgradeItemsCommon[i];
        UpgradeItem* item = makeRow<UpgradeItem>(world(), cd_Upgrade->ShopItemPrefab,
                                                 ShopContainer.get(), "UpgradeButton_", i);
        currentItem.reset(item);
        if (!item) continue;
        // This number is what ButtonClick() hands to ResearchButton(), so it must equal the index
        // used for the lists below.
        item->btnNo = int32_t(i);
        setSprite(item->iconImage, model.ItemIcon);
        setLabel(item->titleText, model.ItemTitle);
        setLabel(item->descText, model.ItemDesc);
        setLabel(item->actionText, kResearchAction.key());
        priceTexts[i] = item->priceText;
        effectTexts[i] = item->effectText;
        statusTexts[i] = item->statusText;
        statusImages[i] = item->statusImage;
        upgradeButtons[i] = item->upgradeButtonGUI;
    }
    LoadUpgrades();
}

void Upgrade::LoadUpgrades() {
    for (size_t i = 0; i < size_t(upgradeObjectsLength); ++i) {
        const int32_t level = valueAt(rd_Upgrade ? &rd_Upgrade->upgradeAmounts : nullptr, i);
        const int32_t price = valueAt(rd_Upgrade ? &rd_Upgrade->upgradePrices : nullptr, i);
        showRow(refAt(statusImages, i), refAt(statusTexts, i), refAt(priceTexts, i), level, price,
                progressOf(level, size_t(kMaxLevel)));
        showEffect(i, level);
    }
    // Granted again because GetVariables() has restored the levels since start() did so.
    grantEffects();
    publishReport();
}

void Upgrade::ResearchButton(int32_t buttonID) {
    engine::log::info("buttonID: " + std::to_string(buttonID));
    if (!cd_Upgrade || !rd_Upgrade || !data) return;
    if (buttonID < 0 || buttonID >= upgradeObjectsLength) return;
    const auto row = size_t(buttonID);
    // The check above is against the catalogue's size; the level and price arrays belong to
    // another asset and may be shorter.
    if (row >= rd_Upgrade->upgradeAmounts.size() || row >= rd_Upgrade->upgradePrices.size()) return;
    const int32_t price = rd_Upgrade->upgradePrices[row];
    const int32_t level = rd_Upgrade->upgradeAmounts[row];
    // At a price of 100 a balance of exactly 100 is refused. Level 9 may still be raised to 10,
    // level 10 may not. The negated comparison also refuses a balance that is not a number.
    if (!(data->moneyAmountDouble > double(price)) || level > kMaxLevel - 1) return;
    const idle::UpgradeType type = cd_Upgrade->UpgradeItemsCommon[row].UpgradeType;

    // Placed after the checks, so a refused press gives neither sound nor vibration.
    if (gamePreferences && gamePreferences->SFX)
        if (ui::SFX_Controller* sfx = ui::SFX_Controller::Instance()) sfx->PlayClickSound();
    if (gamePreferences && gamePreferences->Vibration)
        if (engine::Vibration* vibration = world().services().vibration)
            vibration->vibrate(kPurchaseVibrationMs);

    // Charges the price copied above, before the array receives the next one.
    if (IdleManager* idle = IdleManager::Instance())
        idle->DecreaseMoney(price, frame::MoneyLedger::Research);
    engine::traceEvent("spend", [&] {
        return nlohmann::json{{"what", "research"}, {"row", buttonID}, {"price", price}};
    });
    if (gamePreferences && gamePreferences->Stats) AddAmountToTotalUpgradeSpent(price);

    const int32_t newLevel = level + 1;
    // The next price grows from the one just paid, not from the starting price: at a growth of
    // 2.0, paying 400 makes the next level cost 800.
    const int32_t newPrice = grownPrice(price, cd_Upgrade->priceGrowth);
    // Both arrays must hold the new values before grantEffects() and publishReport() run below,
    // since those read the levels from here and not from newLevel.
    rd_Upgrade->upgradeAmounts[row] = newLevel;
    rd_Upgrade->upgradePrices[row] = newPrice;
    showPurchase(world(), refAt(statusImages, row), refAt(statusTexts, row), refAt(priceTexts, row),
                 newLevel, newPrice, progressOf(newLevel, size_t(kMaxLevel)));
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        // Level and price are stored as a pair of absolute values, so a later restore does not
        // have to recompute the price from the level.
        prefs->setInt(frame::keys::indexed(frame::keys::researchStatus, buttonID), newLevel);
        prefs->setInt(frame::keys::indexed(frame::keys::researchPrice, buttonID), newPrice);
    }
    UpgradeValue(type);
    showEffect(row, newLevel);
    grantEffects();
    engine::traceEvent("research", [&] {
        return nlohmann::json{{"row", buttonID}, {"level", newLevel}, {"price", newPrice}};
    });
    frame::GameEvents::note({"research", -1, 1, {}});
    publishReport();
}

// These counters are separate from the effect shares: they go up by 1 per purchase, whatever the
// row's EffectPerLevel.
void Upgrade::UpgradeValue(idle::UpgradeType upgradeType) {
    if (!data) return;
    switch (upgradeType) {
        case idle::UpgradeType::Upgrade1:
            data->Upgrade1 += 1;
            break;
        case idle::UpgradeType::Upgrade2:
            data->Upgrade2 += 1;
            break;
        case idle::UpgradeType::Upgrade3:
            data->Upgrade3 += 1;
            break;
        case idle::UpgradeType::Upgrade4:
            data->Upgrade4 += 1;
            break;
        // Default and unknown values raise no counter; the level itself and its effect still
        // count.
        default:
            break;
    }
}

void Upgrade::AddAmountToTotalUpgradeSpent(int32_t amount) {
    addToStat(statsData, 2, amount);
}

// Rebuilds the whole list, one level per catalogue row, so it is empty as long as
// upgradeObjectsLength is 0.
void Upgrade::publishReport() const {
    std::vector<int32_t>& research = IdleReport::get().research;
    research.assign(size_t(upgradeObjectsLength), 0);
    for (size_t i = 0; i < research.size(); ++i)
        research[i] = valueAt(rd_Upgrade ? &rd_Upgrade->upgradeAmounts : nullptr, i);
}

}  // namespace idle
