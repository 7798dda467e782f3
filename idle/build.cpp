/*
 * Sells buildings in rows and puts them on the island. cd_Build is the catalogue, rd_Build holds
 * the count and next price per row, and one row index ties together the catalogue, both saved
 * lists, the widget lists and a button's btnNo. start restores the counts and grants income on its
 * own; Initialize then leads through GetVariables and CreatePrefabs to LoadIsland, which places
 * what was bought. BuildButton handles each later purchase. Loading and buying both finish by
 * recomputing the income and the report from the counts.
 */
#include "idle/build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/effects.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/game_events.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "idle/catalogue_rows.h"
#include "idle/idle_manager.h"
#include "idle/stats_manager.h"
#include "ui/sfx_controller.h"

namespace idle {

// Widened before doubling so the product cannot overflow: 1,500,000,000 becomes 3,000,000,000 and
// is then held at 2,147,483,647.
int32_t doublePrice(int32_t price) {
    const int64_t doubled = int64_t(price) * 2;
    return int32_t(std::clamp<int64_t>(doubled, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// A growth of 1 or less, NaN or infinity falls back to doubling, so a catalogue without a usable
// factor still raises its prices.
int32_t grownPrice(int32_t price, double growth) {
    if (!(growth > 1.0) || !std::isfinite(growth)) return doublePrice(price);
    if (growth == 2.0) return doublePrice(price);
    // Rounding alone could leave a low price unchanged: 1 at growth 1.15 rounds back to 1, so the
    // floor of price + 1 makes it 2. At 100 the rounded 115 wins.
    const double next = std::max(std::round(double(price) * growth), double(price) + 1.0);
    return int32_t(std::clamp(next, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// btnNo is the row CreatePrefabs gave this button, which is all BuildButton needs to find its
// data.
void BuildItem::ButtonClick() {
    if (Build* build = Build::Instance()) build->BuildButton(btnNo);
}

void Build::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

// Restoring here lets saved buildings earn even when Initialize is switched off by loadBuild and
// shows nothing.
void Build::start() {
    if (rd_Build) {
        restoreRows(world(), rd_Build->buildAmounts, rd_Build->buildPrices,
                    frame::keys::build_count, frame::keys::build_price);
    }
    grantIncome();
}

// The income is summed afresh from the counts instead of being raised per purchase, so it cannot
// drift from them. A row with 2 points, a saved count of 3 and 1.5 per second contributes 3.0.
void Build::grantIncome() const {
    effects::Effects* effects = effects::Effects::Instance();
    if (!effects) return;
    double income = 0.0;
    // Uses the catalogue's size because buildObjectsLength is set only in GetVariables, and start
    // calls this without it.
    const size_t rows = cd_Build ? cd_Build->buildItems.size() : 0;
    for (size_t i = 0; i < rows; ++i) {
        const BuildModel& model = cd_Build->buildItems[i];
        // A negative count is raised to 0 before the cast to size_t below; cast directly it would
        // turn huge and count every point as built.
        const int32_t amount = valueAt(rd_Build ? &rd_Build->buildAmounts : nullptr, i);
        // Only what stands earns: a saved count above the row's points builds what fits.
        const size_t standing =
            std::min(size_t(std::max(amount, 0)), model.itemPrefab.objPoints.size());
        income += double(standing) * model.incomePerSecond;
    }
    effects->setShare(effects::Source::Buildings, effects::Effect::Income, income);
}

void Build::Initialize() {
    if (!data || !data->loadBuild) return;
    GetVariables();
}

// buildObjectsLength must be set first: CreatePrefabs and LoadIsland use it as their loop limit
// and read cd_Build without a test. Without a catalogue it is 0, so those loops do not run.
void Build::GetVariables() {
    buildObjectsLength = cd_Build ? int32_t(cd_Build->buildItems.size()) : 0;
    setContainerHeight(ShopContainer.get(), buildObjectsLength, kRowHeight);
    if (rd_Build) {
        restoreRows(world(), rd_Build->buildAmounts, rd_Build->buildPrices,
                    frame::keys::build_count, frame::keys::build_price);
    }
    CreatePrefabs();
}

void Build::CreatePrefabs() {
    const auto rows = size_t(buildObjectsLength);
    // Every row gets an empty slot up front, so a row whose item cannot be made leaves a gap and
    // the later rows keep their index.
    buildButtons.assign(rows, {});
    statusImages.assign(rows, {});
    statusTexts.assign(rows, {});
    priceTexts.assign(rows, {});
    for (size_t i = 0; i < rows; ++i) {
        const BuildModel& model = cd_Build->buildItems[i];
        BuildItem* item = makeRow<BuildItem>(world(), cd_Build->ItemPrefab, ShopContainer.get(),
                                             "BuildButton_", i);
        currentItem.reset(item);
        if (!item) continue;
        item->btnNo = int32_t(i);
        setSprite(item->iconImage, model.itemSprite);
        setLabel(item->titleText, model.itemTitle);
        setLabel(item->descText, model.itemDesc);
        setLabel(item->effectText, effects::describeIncome(model.incomePerSecond));
        priceTexts[i] = item->priceText;
        statusTexts[i] = item->statusText;
        statusImages[i] = item->statusImage;
        buildButtons[i] = item->buildButtonGUI;
    }
    // Comes last because it writes counts and prices through the references collected above.
    LoadIsland();
}

// BuildObject may return null, in which case no building is listed.
void Build::noteBuilding(int32_t row, engine::SceneObject* building) {
    if (building) IdleReport::get().buildings.emplace_back(row, building->position());
}

void Build::LoadIsland() {
    // The list is rebuilt from scratch, so loading again does not report the same buildings twice.
    IdleReport::get().buildings.clear();
    for (size_t i = 0; i < size_t(buildObjectsLength); ++i) {
        const ObjectsModel& model = cd_Build->buildItems[i].itemPrefab;
        const int32_t amount = valueAt(rd_Build ? &rd_Build->buildAmounts : nullptr, i);
        const int32_t price = valueAt(rd_Build ? &rd_Build->buildPrices : nullptr, i);
        showRow(refAt(statusImages, i), refAt(statusTexts, i), refAt(priceTexts, i), amount, price,
                progressOf(amount, model.objPoints.size()));
        // A saved count above the row's points (an older catalogue) builds what fits.
        const size_t standing = std::min(size_t(std::max(amount, 0)), model.objPoints.size());
        // Building k stands on point k, so the count is also the index of the next free point.
        // BuildButton relies on this.
        for (size_t k = 0; k < standing; ++k)
            noteBuilding(int32_t(i), BuildObject(model.objPrefab, model.objPoints[k], nullptr,
                                                 "newBuild", {1, 1, 1}));
    }
    // Set once the saved buildings have been placed, and also when there are no rows at all.
    if (data) data->gameLoaded = true;
    grantIncome();
    publishReport();
}

void Build::BuildButton(int32_t buttonID) {
    if (!cd_Build || !rd_Build || !data) return;
    if (buttonID < 0 || buttonID >= buildObjectsLength) return;
    const auto row = size_t(buttonID);
    // The saved lists are tested separately from the catalogue, since they may hold fewer rows
    // than it does.
    if (row >= rd_Build->buildAmounts.size() || row >= rd_Build->buildPrices.size()) return;
    const int32_t price = rd_Build->buildPrices[row];
    const int32_t amount = rd_Build->buildAmounts[row];
    const ObjectsModel& model = cd_Build->buildItems[row].itemPrefab;
    const size_t points = model.objPoints.size();
    // The money must exceed the price: exactly 100 does not buy a row costing 100. A row with 3
    // points takes purchases at counts 0 to 2 and refuses at 3. Sound, vibration and payment
    // follow this test, so a refused press has no effect.
    if (!(data->moneyAmountDouble > double(price)) || amount < 0 || size_t(amount) >= points)
        return;

    if (gamePreferences && gamePreferences->SFX)
        if (ui::SFX_Controller* sfx = ui::SFX_Controller::Instance()) sfx->PlayClickSound();
    if (gamePreferences && gamePreferences->Vibration)
        if (engine::Vibration* vibration = world().services().vibration)
            vibration->vibrate(kPurchaseVibrationMs);

    if (IdleManager* idle = IdleManager::Instance())
        idle->DecreaseMoney(price, frame::MoneyLedger::Build);
    engine::traceEvent("spend", [&] {
        return nlohmann::json{{"what", "build"}, {"row", buttonID}, {"price", price}};
    });
    if (gamePreferences && gamePreferences->Stats) AddAmountToTotalBuildSpent(price);

    // The old values stay in `amount` and `price` for the steps that need them. At count 2, price
    // 100 and growth 1.5, the row is saved as 3 and 150, while the new building goes to
    // objPoints[2].
    const int32_t newAmount = amount + 1;
    const int32_t newPrice = grownPrice(price, cd_Build->priceGrowth);
    rd_Build->buildAmounts[row] = newAmount;
    rd_Build->buildPrices[row] = newPrice;
    showPurchase(world(), refAt(statusImages, row), refAt(statusTexts, row), refAt(priceTexts, row),
                 newAmount, newPrice, progressOf(newAmount, points));
    noteBuilding(buttonID, BuildObject(model.objPrefab, model.objPoints[size_t(amount)], nullptr,
                                       "newBuild", {1, 1, 1}));

    // Only this row's two keys are written, under the same key names restoreRows is given when the
    // game loads.
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        prefs->setInt(frame::keys::indexed(frame::keys::build_count, buttonID), newAmount);
        prefs->setInt(frame::keys::indexed(frame::keys::build_price, buttonID), newPrice);
    }
    engine::traceEvent("build", [&] {
        return nlohmann::json{{"row", buttonID}, {"count", newAmount}, {"price", newPrice}};
    });
    // Has to follow the update of buildAmounts, from which it counts the new building.
    grantIncome();
    frame::GameEvents::note({"build", -1, 1, {}});
    publishReport();
}

void Build::AddAmountToTotalBuildSpent(int32_t amount) {
    addToStat(statsData, 1, amount);
}

// Returns null without a prefab, without a current content library or when the copy fails; callers
// must allow for that. Name and scale are set on the finished copy.
engine::SceneObject* Build::BuildObject(const engine::Template* prefab, engine::Vec3 position,
                                        engine::SceneObject* parent, const std::string& name,
                                        engine::Vec3 scale) {
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!prefab || !library) return nullptr;
    engine::SceneObject* copy =
        library->instantiate(world(), *prefab, position, engine::Quat{}, parent);
    if (!copy) return nullptr;
    copy->setName(name);
    copy->setLocalScale(scale);
    return copy;
}

// Makes its object in code from a primitive mesh, so unlike BuildObject it needs neither a
// template nor the content library.
engine::SceneObject* Build::MakePart(engine::render::Primitive primitiveType,
                                     const std::string& name, engine::Vec3 scale,
                                     engine::Color color) {
    engine::SceneObject* part = world().createObject(name);
    auto* renderer = part->addComponent<engine::MeshRenderer>();
    renderer->mesh = primitiveType;
    renderer->SetColor(color);
    part->setLocalScale(scale);
    return part;
}

// Reports the saved counts unclipped: with 5 saved on a row of 3 points, builds says 5 while the
// buildings list has 3.
void Build::publishReport() const {
    std::vector<int32_t>& builds = IdleReport::get().builds;
    builds.assign(size_t(buildObjectsLength), 0);
    for (size_t i = 0; i < builds.size(); ++i)
        builds[i] = valueAt(rd_Build ? &rd_Build->buildAmounts : nullptr, i);
}

}  // namespace idle
