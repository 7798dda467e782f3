/*
 * Keeps two indices apart: the page the world window is on (`slider`) and the world on the island
 * (`data->WorldLevel`). start() restores both from the save, ButtonAction() moves only the page,
 * and PurchaseButtonAction() either switches to an owned world or charges for a new one and raises
 * `owned_`. Both purchase paths call show(), which writes WorldLevel and swaps the world objects,
 * and then showWorld(), which redraws the window from that new state. The profit functions read
 * the world on the island, not the page. WorldLook recolours the shared scenery when it is
 * enabled.
 */
#include "idle/world_manager.h"

#include <algorithm>
#include <charconv>

#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_events.h"
#include "engine/ui/text_table.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "idle/idle_manager.h"

namespace idle {

double shownWorldProfitFactor() {
    const WorldManager* m = WorldManager::instance.get();
    if (!m) return 1.0;
    const int32_t factor = m->shownProfitFactor();
    // A zero or negative factor counts as 1, so it cannot wipe out or invert what it multiplies: 3
    // gives 3.0, 0 gives 1.0.
    return factor > 0 ? double(factor) : 1.0;
}
namespace {
// The purchase button's own labels (content may name others; the check covers both).
const engine::ui::CodeText kBuy{"购买", "idle/world_manager"};
const engine::ui::CodeText kBuyAgain{"再次购买", "idle/world_manager"};
}  // namespace

void WorldManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void WorldManager::start() {
    instance.reset(this);
    // Every world up to the highest one bought is owned; a save from before that was kept
    // names the world bought last ("worldLevel") only.
    const int32_t last = std::max(worldCount() - 1, 0);
    // With five worlds, a WorldLevel of 3 and no stored worldOwned, world 3 is shown and is the
    // highest owned; a stored 4 raises ownership only, and the island stays on 3.
    const int32_t shown = data ? std::clamp(data->WorldLevel, 0, last) : 0;
    int32_t owned = shown;
    if (const engine::PreferenceStore* store = world().services().prefs)
        owned = std::max(owned, store->getInt(frame::keys::worldOwned, 0));
    owned_ = std::clamp(owned, 0, last);
    // The island shows the world chosen last, from the start of every level; the window opens
    // on it.
    if (worldCount() > 0) {
        // The page must be set here: show() puts `slider` back to the value it found, and
        // showWorld() below draws from it.
        slider = shown;
        show(shown);
    }
    showWorld();
}

// Taking the shortest list keeps an index below this count valid in the previews, prices and
// profits alike: 5 previews, 4 prices and 5 profits make 4 worlds. Without worldData the previews
// alone decide.
int32_t WorldManager::worldCount() const {
    size_t n = Items.size();
    if (worldData) n = std::min({n, worldData->worldPrices.size(), worldData->worldProfits.size()});
    return int32_t(n);
}

int32_t WorldManager::shownWorld() const {
    if (!data || worldCount() == 0) return 0;
    return std::clamp(data->WorldLevel, 0, worldCount() - 1);
}

// The clamped index from shownWorld() is below worldCount(), which never exceeds the length of
// worldProfits.
int32_t WorldManager::shownProfitFactor() const {
    if (!worldData || worldCount() == 0) return 1;
    return worldData->worldProfits[size_t(shownWorld())];
}

// SetWorld() picks the object by `slider`, so the page is lent to it and then restored. WorldLevel
// is written first because SetWorld() takes worldParent from it.
void WorldManager::show(int32_t index) {
    if (data) data->WorldLevel = index;
    const int32_t kept = slider;
    slider = index;
    SetWorld();
    slider = kept;
    reportedWorld = index;
}

void WorldManager::showWorld() {
    if (slider < 0 || slider >= worldCount()) return;
    if (auto* text = profitText.get()) {
        // Sixteen bytes hold the 'x' and the longest int32_t (11 characters with its sign), so the
        // conversion cannot run out of room.
        char buf[16];
        buf[0] = 'x';
        auto [end, ec] =
            std::to_chars(buf + 1, buf + sizeof buf, worldData->worldProfits[size_t(slider)]);
        (void)ec;
        text->setText(std::string_view(buf, size_t(end - buf)));
    }
    ButtonChecker();
    showOwnership();
    for (auto& item : Items)
        if (engine::SceneObject* o = item.get()) o->setActive(false);
    if (engine::SceneObject* o = Items[size_t(slider)].get()) o->setActive(true);
}

// With worlds 0 to 2 owned and world 1 on the island, page 1 reads `inUseText`, pages 0 and 2
// `chooseText`, and page 3 `buyText`. The scale is written on every call, so the button regains
// full size when the page leaves the world in use.
void WorldManager::showOwnership() {
    const bool owned = owns(slider);
    const bool inUse = owned && data && data->WorldLevel == slider;
    if (engine::SceneObject* badge = ownedBadge.get()) badge->setActive(owned);
    if (engine::ui::Text* label = purchaseLabel.get())
        label->setText(inUse ? inUseText : owned ? chooseText : buyText);
    if (engine::ui::Button* button = PurchaseButton.get()) {
        const float k = inUse ? inUseScale : 1.0f;
        button->object()->setLocalScale({k, k, 1.0f});
    }
}

void WorldManager::ButtonAction(int32_t value) {
    // The buttons' interactable states keep the page in range; a step past either end (a call
    // from elsewhere) leaves the page where it is.
    if (value == 1 || value == -1) {
        const int32_t next = slider + value;
        if (next >= 0 && next < worldCount()) slider = next;
    }
    // The window is redrawn even when the page did not move.
    showWorld();
}

void WorldManager::ButtonChecker() {
    if (auto* b = BackButton.get()) b->interactable = slider > 0;
    if (auto* b = NextButton.get()) b->interactable = slider < int32_t(Items.size()) - 1;
    auto* purchase = PurchaseButton.get();
    if (!purchase || !data || !worldData || slider < 0 ||
        size_t(slider) >= worldData->worldPrices.size())
        return;
    if (owns(slider)) {
        // An owned world costs nothing: it can be chosen unless the island already shows it.
        purchase->interactable = data->WorldLevel != slider;
        return;
    }
    const double price = worldData->worldPrices[size_t(slider)];
    if (data->moneyAmountDouble > price)
        purchase->interactable = true;
    else if (data->moneyAmountDouble < price)
        purchase->interactable = false;
}

// Ownership is tested before the price, so an owned world never reaches the charge. Choosing the
// world already on the island changes nothing.
void WorldManager::PurchaseButtonAction() {
    ButtonChecker();
    if (!data || !worldData || slider < 0 || slider >= worldCount()) return;
    const int32_t index = slider;
    if (owns(index)) {
        if (data->WorldLevel == index) return;
        show(index);
        showWorld();
        engine::traceEvent("world_chosen", [&] { return nlohmann::json{{"index", index}}; });
        return;
    }
    const int32_t price = worldData->worldPrices[size_t(index)];
    // The comparison is strict: at a price of 500, a balance of 500 does not buy and 501 does.
    if (!(data->moneyAmountDouble > double(price))) return;
    if (IdleManager* idle = IdleManager::Instance())
        idle->DecreaseMoney(price, frame::MoneyLedger::World);
    engine::traceEvent("spend", [&] {
        return nlohmann::json{{"what", "world"}, {"row", index}, {"price", price}};
    });
    // This point is reached only with an index above `owned_`, so ownership never shrinks. Buying
    // world 3 while owning up to 1 also makes world 2 owned.
    owned_ = index;
    if (engine::PreferenceStore* store = world().services().prefs)
        store->setInt(frame::keys::worldOwned, owned_);
    // show() must come before showWorld(), which reads WorldLevel to label the button as in use.
    show(index);
    showWorld();
    engine::traceEvent("world_bought", [&] { return nlohmann::json{{"index", index}}; });
    frame::GameEvents::note({"world_bought", -1, 1, {}});
}

// All worlds are switched off before one is switched on, so two are never left active together.
// The object follows `slider` while worldParent follows WorldLevel; show() makes them equal for
// the call.
void WorldManager::SetWorld() {
    for (auto& world : worldObjects)
        if (engine::SceneObject* o = world.get()) o->setActive(false);
    if (slider >= 0 && size_t(slider) < worldObjects.size())
        if (engine::SceneObject* o = worldObjects[size_t(slider)].get()) o->setActive(true);
    if (data && data->WorldLevel >= 0 && size_t(data->WorldLevel) < worldObjects.size())
        worldParent = worldObjects[size_t(data->WorldLevel)];
}

void registerWorldReport() {
    static bool done = false;
    if (done) return;
    done = true;
    // The value is read when the report is made, not at registration; the key is left out while
    // reportedWorld is still -1.
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        if (WorldManager::reportedWorld >= 0) report["world"] = WorldManager::reportedWorld;
    });
}

// Sky, sea and sun are each optional: an unset reference leaves that part with the colours it
// already has.
void WorldLook::onEnable() {
    if (auto* s = sky.get()) {
        s->zenith = zenith;
        s->horizon = horizon;
        s->fogColor = fogColor;
    }
    if (auto* w = sea.get()) {
        w->deep = deep;
        w->shallow = shallow;
    }
    if (auto* l = sun.get()) l->color = sunColor;
    std::vector<engine::MeshRenderer*> meshes;
    for (const GroundPaint& paint : ground) {
        engine::SceneObject* target = paint.target.get();
        if (!target) continue;
        // The vector is reused between entries and emptied first, so that one target's meshes do
        // not take the next one's colour.
        meshes.clear();
        target->getComponentsInChildren<engine::MeshRenderer>(meshes, true);
        for (auto* m : meshes) m->SetColor(paint.color);
    }
}

}  // namespace idle
