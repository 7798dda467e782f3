/*
 * Runs a locked area from hidden to open. The first enable looks the area up in the current
 * level's data, hides the contents and either prices the gate or switches the whole object off.
 * Open then plays the animated opening, while openAtOnce jumps to the same end state; both share
 * one flag, so whichever comes first makes the other do nothing.
 */
#include "areas/locked_area.h"

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "levels/game_manager.h"
#include "stations/purchasable_item.h"

namespace areas {

void LockedArea::onEnable() {
    // Later enables must not hide the contents of an opened area again or reset its gate.
    if (set_) return;
    set_ = true;
    const levels::GameManager* level = levels::GameManager::instance.get();
    const levels::GameLevelManager* data = level ? level->currentLevelData : nullptr;
    const levels::lockedArea* entry = nullptr;
    if (data)
        for (const levels::lockedArea& a : data->areas)
            if (a.area == areaName) entry = &a;
    // With no manager or no level data the entry stays null, and the area counts as not offered.
    offered_ = entry != nullptr;
    if (engine::SceneObject* inside = contents.get()) inside->setActive(false);
    if (!offered_) {
        object()->setActive(false);
        return;
    }
    if (stations::PurchasableItem* point = gate.get()) {
        point->moneyPrice = entry->money;
        // A money price wins over a goods price: money 50 with price 8 gives moneyPrice 50 and
        // Price 1, while money 0 with price 8 gives 0 and 8.
        point->Price = entry->money > 0 ? 1 : entry->price;
    }
}

void LockedArea::showInside() {
    engine::SceneObject* inside = contents.get();
    if (!inside) return;
    inside->setActive(true);
    if (auto* tweens = engine::TweenSystem::of(world())) {
        // The authored size is read before shrinking, since it is the tween's target: a scale of 1
        // drops to 0.6 and grows back to 1. Without a tween system the contents simply appear at
        // full size.
        const engine::Vec3 size = inside->localScale();
        inside->setLocalScale(size * 0.6f);
        tweens->scale(inside, size, openDuration).setEase(engine::Ease::OutBack).setLink(inside);
    }
}

void LockedArea::Open() {
    if (opened_) return;
    opened_ = true;
    ++openedThisRun;
    engine::traceEvent("area_opened", [&] { return nlohmann::json{{"area", areaName}}; });
    showInside();
    engine::SceneObject* wall = fence.get();
    auto* tweens = engine::TweenSystem::of(world());
    if (!wall) return;
    if (!tweens) {
        wall->setActive(false);
        return;
    }
    // The fence sinks into the ground, then goes.
    engine::Vec3 down = wall->localPosition();
    down.y -= 2.0f;
    engine::Ref<engine::SceneObject> ref(wall);
    tweens->localMove(wall, down, openDuration)
        .setEase(engine::Ease::InBack)
        .setLink(wall)
        .onComplete([ref] {
            if (engine::SceneObject* o = ref.get()) o->setActive(false);
        });
}

// Neither counts nor traces the opening. Must come after the first enable, which hides the
// contents without looking at opened_.
void LockedArea::openAtOnce() {
    if (opened_) return;
    opened_ = true;
    if (engine::SceneObject* wall = fence.get()) wall->setActive(false);
    if (engine::SceneObject* inside = contents.get()) inside->setActive(true);
}

}  // namespace areas
