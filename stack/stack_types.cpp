/*
 * Describes the carrying stack, its items and the trash point to the engine's type registry, so
 * that their members can be reached by name, and adds the stack's figures to the run report.
 * registerTypes is the single entry point: it runs its body once per process and finishes by
 * hooking up the report. Checks attached to two of the components look at a filled-in object and
 * report bad values through the load context, naming the field at fault. The report callback works
 * separately later, reading a shared StackReport that it first refreshes from the world it is
 * given.
 */
#include "stack/stack_types.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "stack/collectable_item.h"
#include "stack/player_collectable.h"
#include "stack/trash_controller.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace stack {

namespace {

/// Every per-kind table of the stack has one entry per kind, each of them set.
bool checkKindTables(const PlayerCollectable& s, engine::LoadContext& ctx) {
    // Failures are gathered in this flag instead of returning at the first one, so a single load
    // names every bad entry.
    bool ok = true;
    if (s.CollectedList.size() != size_t(frame::kResourceKindCount)) {
        // With a kind count of 5 and a list of 3, the message reads "needs 5 entries (one per
        // kind), has 3".
        ctx.fieldError("CollectedList", "needs " + std::to_string(frame::kResourceKindCount) +
                                            " entries (one per kind), has " +
                                            std::to_string(s.CollectedList.size()));
        ok = false;
    }
    for (size_t k = 0; k < s.ResourcePrefabs.size(); ++k) {
        const frame::GameObjectVariable* v = s.ResourcePrefabs[k];
        // The null test has to come first, as the second half dereferences the variable. The
        // message below tells the two cases apart: an entry that is missing, or one that is there
        // but holds no template.
        if (!v || !v->_defaultValue.prefab) {
            ctx.fieldError("ResourcePrefabs[" + std::to_string(k) + "]",
                           v ? "the variable holds no template" : "is not set");
            ok = false;
        }
    }
    for (size_t k = 0; k < s.CurrentCollectedCounts.size(); ++k)
        if (!s.CurrentCollectedCounts[k]) {
            ctx.fieldError("CurrentCollectedCounts[" + std::to_string(k) + "]", "is not set");
            ok = false;
        }
    return ok;
}

// The lambda captures nothing and fetches the report object on each call, so it holds no pointer
// to a world that may be gone by then.
void registerReport() {
    engine::RunReport::get().addJson([](nlohmann::json& json, engine::World& world) {
        StackReport& report = StackReport::get();
        // The look must precede the reads below, since it brings the figures up to date for this
        // world. If no stack was seen, the three keys are left out altogether rather than written
        // as zeros.
        report.look(world);
        if (!report.seen) return;
        json["stack"] = report.stack;
        json["total"] = report.total;
        json["capacity"] = report.capacity;
    });
}

}  // namespace

void registerTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a repeated call, even one made while they run, returns at
    // once and nothing is registered twice.
    done = true;
    auto& r = engine::Registry::get();

    r.record<CollectedClasse>("CollectedClasse").field("objects", &CollectedClasse::objects);

    // Each required() applies to the field just before it, so keep the pairs together when
    // inserting a line. The strings are the names seen from outside the code: renaming a member
    // here does not oblige its string to change.
    r.component<PlayerCollectable>("PlayerCollectable")
        .field("CollectedList", &PlayerCollectable::CollectedList)
        .required()
        .field("ResourcePrefabs", &PlayerCollectable::ResourcePrefabs)
        .required()
        .field("StackParent", &PlayerCollectable::StackParent)
        .required()
        .field("collectMoveDuration", &PlayerCollectable::collectMoveDuration)
        .required()
        .field("CollectedItemZPosition", &PlayerCollectable::CollectedItemZPosition)
        .field("CollectedItemsOffset", &PlayerCollectable::CollectedItemsOffset)
        .required()
        .field("TotalCollectedCount", &PlayerCollectable::TotalCollectedCount)
        .field("CurrentCollectedCounts", &PlayerCollectable::CurrentCollectedCounts)
        .required()
        .field("MaxCollectableCount", &PlayerCollectable::MaxCollectableCount)
        .required()
        .field("currentPurchaseItem", &PlayerCollectable::currentPurchaseItem)
        .field("currentGiver", &PlayerCollectable::currentGiver)
        .field("currentTaker", &PlayerCollectable::currentTaker)
        .field("onCollect", &PlayerCollectable::onCollect)
        .field("setPlayerStackPosition", &PlayerCollectable::setPlayerStackPosition)
        .field("stackPos", &PlayerCollectable::stackPos)
        .field("targetStop", &PlayerCollectable::targetStop)
        .field("isGivingStart", &PlayerCollectable::isGivingStart)
        .field("isTrashing", &PlayerCollectable::isTrashing)
        .field("capacityUpgradeStep", &PlayerCollectable::capacityUpgradeStep)
        .field("popupPanel", &PlayerCollectable::popupPanel)
        .field("popupText", &PlayerCollectable::popupText)
        .field("popupDisplayDuration", &PlayerCollectable::popupDisplayDuration)
        .field("signPanel", &PlayerCollectable::signPanel)
        .field("signText", &PlayerCollectable::signText)
        .field("signSound", &PlayerCollectable::signSound)
        .field("signDisplayDuration", &PlayerCollectable::signDisplayDuration)
        .check(checkKindTables)
        .op("SetPositionsRight", &PlayerCollectable::SetPositionsRight)
        .op("LoadCapacity", &PlayerCollectable::LoadCapacity)
        .op("UpgradeMaxCapacity", &PlayerCollectable::UpgradeMaxCapacity)
        .op("ShowPopup", &PlayerCollectable::ShowPopup)
        .op("ClosePopup", &PlayerCollectable::ClosePopup)
        .op("StopGiving", &PlayerCollectable::StopGiving)
        .op("StopPurchasing", &PlayerCollectable::StopPurchasing);

    r.component<CollectableItem>("CollectableItem")
        .field("Mesh", &CollectableItem::Mesh)
        .field("isCollected", &CollectableItem::isCollected)
        .field("targetTag", &CollectableItem::targetTag)
        .field("collectableType", &CollectableItem::collectableType);

    // The ring may be left out because showRing skips an unset one.
    r.component<TrashController>("TrashController")
        .field("trashPos", &TrashController::trashPos)
        .required()
        .field("holdSeconds", &TrashController::holdSeconds)
        .field("ring", &TrashController::ring)
        .check([](const TrashController& t, engine::LoadContext& ctx) {
            // Written as a negated range so that NaN, which fails both comparisons, is reported
            // too. Both ends are accepted: 0 and 10 pass, -0.1 and 10.5 do not.
            if (!(t.holdSeconds >= 0.0f && t.holdSeconds <= 10.0f))
                ctx.fieldError("holdSeconds", "must be 0 to 10 seconds");
        });

    registerReport();
}

}  // namespace stack
