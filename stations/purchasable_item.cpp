/*
 * Runs a purchase point that is paid either with money in one go or with goods one unit at a time;
 * a moneyPrice above 0 selects money. TriggerEnter takes the whole sum and finishes at once, or
 * starts a purchase on the player's stack, after which each DecreasePrice call takes one unit off
 * runtimePrice. Both ways end in OnPurchased, and Offer opens the point again at a new price.
 * start must come first, since the trigger that names the player is looked up there.
 */
#include "stations/purchasable_item.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/trace.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "frame/game_events.h"
#include "frame/idle_data.h"
#include "idle/idle_manager.h"
#include "stack/player_collectable.h"
#include "stations/station_report.h"
#include "stations/station_support.h"
#include "ui/tutorial_line_manager.h"

namespace stations {

void PurchasableItem::start() {
    // A money point keeps at least 1 here, so that a Price of 0 does not read as already paid; its
    // runtimePrice drops to 0 only on payment.
    runtimePrice = moneyPrice > 0 ? std::max(Price, 1) : Price;
    setPriceText(runtimePrice);
    if (meshFXEnable) swapMaterial(SaleMaterial);
    if (engine::SceneObject* mesh = Mesh.get(); mesh && showMeshStart)
        mesh->setActive(showMeshStart->Value);
    ObjectTrigger.reset(getComponent<stations::ObjectTrigger>());
    // Comes last so that the purchased material and the visible mesh replace the sale state set
    // above. A point that starts out bought also fires its purchase event.
    if (isPurchased) OnPurchased();
}

// A money point shows moneyPrice and ignores `value`: 50 reads "$50". Otherwise the remaining
// units are shown as a plain number.
void PurchasableItem::setPriceText(int32_t value) {
    engine::ui::Text* label = text.get();
    if (!label) return;
    char buffer[16];
    const int len = moneyPrice > 0 ? std::snprintf(buffer, sizeof buffer, "$%d", moneyPrice)
                                   : std::snprintf(buffer, sizeof buffer, "%d", value);
    label->setText(std::string_view(buffer, size_t(len > 0 ? len : 0)));
}

// The renderer on Mesh wins, and meshMaterialObj is tried only when Mesh is missing or has none.
// An unset material variable sets a null material.
void PurchasableItem::swapMaterial(frame::MaterialVariable* material) {
    engine::MeshRenderer* renderer = nullptr;
    if (engine::SceneObject* mesh = Mesh.get())
        renderer = mesh->getComponent<engine::MeshRenderer>();
    if (!renderer)
        if (engine::SceneObject* holder = meshMaterialObj.get())
            renderer = holder->getComponent<engine::MeshRenderer>();
    if (renderer) renderer->setMaterial(material ? material->Value : nullptr);
}

// With a price of 50, a balance of 50 is refused and 50.5 is enough. A true result also proves
// that the manager exists, which TriggerEnter relies on when it uses the instance unchecked.
bool PurchasableItem::affordable() const {
    const idle::IdleManager* idle = idle::IdleManager::instance.get();
    // The balance must stay above the price, as for every money purchase.
    return moneyPrice > 0 && idle && idle->data &&
           idle->data->moneyAmountDouble > double(moneyPrice);
}

void PurchasableItem::TriggerEnter() {
    offeredAgain_ = false;
    if (isPurchased) return;
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr);
    if (!pc) return;
    if (moneyPrice > 0) {
        if (!affordable()) return;
        idle::IdleManager::instance.get()->DecreaseMoney(moneyPrice, frame::MoneyLedger::Build);
        engine::traceEvent("pay", [&] {
            return nlohmann::json{{"money", moneyPrice}, {"point", object()->path()}, {"price", 0}};
        });
        runtimePrice = 0;
        OnPurchased();
        return;
    }
    // The stack is given this point before the purchase starts, so it already refers to the item
    // being paid for.
    pc->currentPurchaseItem.reset(this);
    pc->StartDelayedPurchase(purchasableType, object()->position(), runtimePrice);
}

void PurchasableItem::TriggerExit() {
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    if (stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr))
        pc->StopPurchasing();
}

void PurchasableItem::TriggerStay() {
    if (isPurchased) {
        // Once bought, the point passes each stay on to its listeners instead of selling.
        OnStayEvent.invoke();
    } else if (offeredAgain_ || affordable()) {  // the money may come while the player waits
        offeredAgain_ = false;
        TriggerEnter();
    }
}

// The price is raised to at least 1 because DecreasePrice subtracts before it tests for 0.
// offeredAgain_ lets a player already standing here buy without leaving first.
void PurchasableItem::Offer(int32_t price) {
    isPurchased = false;
    Price = runtimePrice = std::max(price, 1);
    paidItems_ = 0;
    offeredAgain_ = true;
    setPriceText(runtimePrice);
    if (meshFXEnable) swapMaterial(SaleMaterial);
}

// A price of 3 shows 2, then 1, then an empty label as the third unit completes the purchase.
void PurchasableItem::DecreasePrice() {
    runtimePrice -= 1;
    ++paidItems_;
    UpdateText();
    engine::traceEvent("pay", [&] {
        return nlohmann::json{{"kind", static_cast<int32_t>(purchasableType)},
                              {"point", object()->path()},
                              {"price", runtimePrice}};
    });
    if (runtimePrice == 0) {
        OnPurchased();
        showTutorial();
    }
}

void PurchasableItem::UpdateText() {
    if (runtimePrice == 0) {
        if (engine::ui::Text* label = text.get()) label->text.clear();
        return;
    }
    setPriceText(runtimePrice);
}

void PurchasableItem::OnPurchased() {
    isPurchased = true;
    if (meshFXEnable) {
        swapMaterial(PurchasedMaterial);
        if (engine::SceneObject* mesh = Mesh.get()) {
            // Taken before the tween starts, because ReturnNormalScale must bring the mesh back to
            // this size and not to a swollen one.
            const engine::Vec3 s = mesh->localScale();
            const engine::Vec3 big{s.x + 10.0f * ReturnOnePercent(s.x),
                                   s.y + 10.0f * ReturnOnePercent(s.y),
                                   s.z + 10.0f * ReturnOnePercent(s.z)};
            if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
                tweens->scale(mesh, big, 0.3f);
            // The growth lasts 0.3 s and the routine waits 0.6 s, so the mesh stays big for about
            // 0.3 s and is back to size after 0.9 s.
            startRoutine(ReturnNormalScale(s));
        }
    }
    // Skipped when showMeshStart is true, since start has then already switched the mesh on.
    if (engine::SceneObject* mesh = Mesh.get(); mesh && !(showMeshStart && showMeshStart->Value))
        mesh->setActive(true);
    OnPurchasedEvent.invoke();
    if (engine::ui::Text* label = text.get()) label->text.clear();
    StationReport::purchased(*this);
    engine::traceEvent("purchased", [&] { return nlohmann::json{{"point", object()->path()}}; });
    if (!frame::GameEvents::signal().empty())
        frame::GameEvents::note(
            {"purchased", frame::kindIndex(purchasableType), 1, object()->path()});
}

engine::Routine PurchasableItem::ReturnNormalScale(engine::Vec3 _scale) {
    co_await engine::WaitSeconds{0.6f};
    // Looked up after the wait, as the mesh may have been destroyed in the meantime.
    engine::SceneObject* mesh = Mesh.get();
    if (!mesh) co_return;
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
        tweens->scale(mesh, _scale, 0.3f);
    else
        mesh->setLocalScale(_scale);
}

void PurchasableItem::showTutorial() {
    if (tutorialFlag(world()) == 1 || isVisited) return;
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    // Skipped for a player who brought nothing; the goods that paid this point count, whether
    // they were carried items or units only credited to the counters.
    if (stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr))
        if (pc->TotalCollectedCount < 1 && paidItems_ < 1) return;
    // Offer leaves this set, so a point sold a second time does not report its step again.
    isVisited = true;
    if (ui::TutorialLineManager* line = tutorialLine()) line->reportStep(object());
}

// The collision is not examined, so isInside follows the latest enter or exit of whichever body
// caused it.
void PatchUnlocker::CollisionEnter(const engine::Collision&) {
    isInside = true;
}

void PatchUnlocker::CollisionExit(const engine::Collision&) {
    isInside = false;
}

void PatchUnlocker::CollisionStay(const engine::Collision&) {}

}  // namespace stations
