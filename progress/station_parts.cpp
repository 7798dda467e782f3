// The stations' shares of the saved level: purchase points (machines, areas, props and the
// helpers' hire and step points), takers (the machines' intakes and the ship's stores) and the
// machines' outputs.
#include "progress/station_parts.h"

#include <algorithm>
#include <string>

#include "areas/locked_area.h"
#include "engine/content/library.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "levels/game_manager.h"
#include "progress/level_progress.h"
#include "stack/player_collectable.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace progress {

namespace {

constexpr const char* kBought = "bought";
constexpr const char* kPaid = "paid";
constexpr const char* kFill = "fill";
constexpr const char* kGifts = "gifts";
constexpr const char* kOpened = "opened";

// --- purchase points
// -------------------------------------------------------------------------------

void savePoint(stations::PurchasableItem& point, StationValues& out) {
    if (point.isPurchased)
        out.set(kBought, 1);
    else if (point.runtimePrice < point.Price)
        out.set(kPaid, point.Price - point.runtimePrice);
}

void restorePoint(stations::PurchasableItem& point, const StationValues& saved,
                  RestoreContext& ctx) {
    if (point.isPurchased || !(saved.has(kBought) || saved.has(kPaid))) return;
    int32_t paid = saved.get(kPaid, 0);
    bool bought = saved.get(kBought, 0) != 0;
    if (!bought && paid <= 0) {
        if (saved.has(kPaid))
            ctx.note(point, "a payment of " + std::to_string(paid) + " is ignored");
        return;
    }
    if (!bought && paid >= point.Price) {
        // The point costs less than was paid into it (its price was lowered since): paid for.
        ctx.note(point, std::to_string(paid) + " paid of a price of " +
                            std::to_string(point.Price) + ": bought");
        bought = true;
    }
    if (bought) {
        // As a point authored as bought: switched on without a payment. The guide line moves
        // past it as it would at the purchase.
        point.runtimePrice = 0;
        point.OnPurchased();
        point.showTutorial();
        return;
    }
    point.runtimePrice = point.Price - paid;
    point.UpdateText();
}

// --- takers
// ----------------------------------------------------------------------------------------

void saveTaker(stations::Taker& taker, StationValues& out) {
    if (taker.TakedObjectsCount > 0) out.set(kFill, taker.TakedObjectsCount);
}

/// The store would be full and so would every other store of the level: that is a won level.
bool wouldWinTheLevel(const stations::Taker& taker) {
    const levels::GameManager* level = levels::GameManager::instance.get();
    if (!level) return false;
    bool ownLevel = false;
    for (const auto& other : level->currentLevelTaker) {
        const stations::Taker* t = other.get();
        if (t == &taker) {
            ownLevel = true;
            continue;
        }
        if (!t || !t->isFull) return false;
    }
    return ownLevel;
}

void restoreTaker(stations::Taker& taker, const StationValues& saved, RestoreContext& ctx) {
    if (!saved.has(kFill)) return;
    const int32_t wanted = saved.get(kFill, 0);
    int32_t room = taker.MaxTakerCount - taker.TakedObjectsCount;
    if (!taker.isCollectionDone)
        room = std::min(room, int32_t(taker.TakerPositions.size()) - taker.TakedObjectsCount);
    int32_t n = std::clamp(wanted, 0, std::max(room, 0));
    if (n != wanted)
        ctx.note(taker, "a fill of " + std::to_string(wanted) + " is taken as " +
                            std::to_string(n) + " (" + std::to_string(taker.MaxTakerCount) +
                            " slots)");
    // A level is won by a delivery, never by a launch: a save in which every store is full
    // (it cannot come from a level being played) leaves the last one a single item short.
    if (n > 0 && taker.isCollectionDone && taker.TakedObjectsCount + n >= taker.MaxTakerCount &&
        wouldWinTheLevel(taker)) {
        --n;
        ctx.note(taker, "every store of the level would be full: this one is left one short");
    }
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    const engine::Template* look = taker.isCollectionDone ? taker.setFinalObjects : nullptr;
    if (!look && ctx.stack) look = ctx.stack->ReturnCollectPrefab(taker.takerType);
    if (n <= 0) return;
    if (!look || !library) {
        ctx.note(taker, "no item look for its kind; its fill is not put back");
        return;
    }
    engine::SceneObject* parent =
        taker.isCollectionDone ? taker.finalContainerStakeParent.get() : taker.TakerParent.get();
    for (int32_t i = 0; i < n; ++i) {
        engine::SceneObject* item = library->instantiate(
            ctx.world, *look, taker.object()->position(), engine::Quat::identity(), parent);
        if (!item) return;
        if (taker.isCollectionDone) item->setLocalScale(taker.stackScale);
        item->setLocalRotation(engine::Quat::identity());
        // As a delivered item: counted, placed in its slot, and a machine starts working.
        taker.GetResource(item);
    }
}

// --- machine outputs
// -------------------------------------------------------------------------------

bool isMachineOutput(const stations::Giver& giver) {
    return giver.isGeneratingWithResource && giver.mode() == stations::Giver::Mode::Spot;
}

void saveOutput(stations::Giver& giver, StationValues& out) {
    if (isMachineOutput(giver) && giver.CurrentGiftCount > 0)
        out.set(kGifts, giver.CurrentGiftCount);
}

void restoreOutput(stations::Giver& giver, const StationValues& saved, RestoreContext& ctx) {
    if (!saved.has(kGifts)) return;
    if (!isMachineOutput(giver)) {
        ctx.note(giver, "is not a machine's output; its saved gifts are ignored");
        return;
    }
    const int32_t wanted = saved.get(kGifts, 0);
    const int32_t n =
        std::clamp(wanted, 0, std::max(giver.MaxGiftCount - giver.CurrentGiftCount, 0));
    if (n != wanted)
        ctx.note(giver, std::to_string(wanted) + " gifts are taken as " + std::to_string(n) + " (" +
                            std::to_string(giver.MaxGiftCount) + " places)");
    // Each call makes one gift, as one conversion of its machine does.
    for (int32_t i = 0; i < n; ++i) giver.GiftGenerate();
}

// --- locked areas
// ----------------------------------------------------------------------------------

void saveArea(areas::LockedArea& area, StationValues& out) {
    if (area.opened()) out.set(kOpened, 1);
}

void restoreArea(areas::LockedArea& area, const StationValues& saved, RestoreContext& ctx) {
    if (saved.get(kOpened, 0) == 0) return;
    if (!area.offered()) {
        ctx.note(area, "is not offered in this level; it stays closed");
        return;
    }
    // Open as it was left, without the fence's animation; the gate's own saved purchase (a
    // purchase point) then finds the area open.
    area.openAtOnce();
}

}  // namespace

void registerStationParts() {
    registerPart<areas::LockedArea>("locked areas", saveArea, restoreArea);
    registerPart<stations::PurchasableItem>("purchase points", savePoint, restorePoint);
    registerPart<stations::Taker>("takers", saveTaker, restoreTaker);
    registerPart<stations::Giver>("machine outputs", saveOutput, restoreOutput);
}

}  // namespace progress
