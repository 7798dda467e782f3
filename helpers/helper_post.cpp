/*
 * Connects a helper to the points that sell it. onEnable looks up the level's prices by the name
 * of the helper's object, writes them into the points and shows only the hire point. Hire and
 * StepUp then pass each purchase on to the helper and swap the visible point. The helper's own
 * step count says which point comes next, so the post keeps no progress of its own.
 */
#include "helpers/helper_post.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "helpers/helper.h"
#include "levels/game_manager.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace helpers {

namespace {

template <class T>
bool live(const T* c) {
    return c && c->enabled() && c->object()->activeInHierarchy();
}

void show(stations::PurchasableItem* point, bool on) {
    if (point) point->object()->setActive(on);
}

}  // namespace

void HelperPost::onEnable() {
    // Enabling the post again must not hide points already on show or reset their prices.
    if (set_) return;
    set_ = true;
    const Helper* h = helper.get();
    const levels::GameManager* level = levels::GameManager::instance.get();
    const levels::GameLevelManager* data = level ? level->currentLevelData : nullptr;
    const levels::helperPrice* prices = nullptr;
    if (h && data)
        if (auto it = data->helperPrices.find(h->object()->name()); it != data->helperPrices.end())
            prices = &it->second;
    offered_ = prices != nullptr;
    for (size_t i = 0; i < stepPoints.size(); ++i) {
        stations::PurchasableItem* point = stepPoints[i].get();
        if (!point) continue;
        if (prices && i < prices->steps.size()) point->Price = prices->steps[i];
        show(point, false);
    }
    if (stations::PurchasableItem* point = hirePoint.get()) {
        if (prices) point->Price = prices->hire;
        show(point, offered_);
    }
}

void HelperPost::hideLater(stations::PurchasableItem* point) {
    if (!point) return;
    // The object may be destroyed during the delay, so the callback holds a reference and checks
    // it.
    engine::Ref<engine::SceneObject> ref(point->object());
    invoke(
        [ref] {
            if (engine::SceneObject* o = ref.get()) o->setActive(false);
        },
        hideDelay);
}

void HelperPost::Hire() {
    Helper* h = helper.get();
    if (!h || h->hired()) return;
    // The object is made active before work starts, since it is hidden until then.
    h->object()->setActive(true);
    h->Hire();
    hideLater(hirePoint.get());
    if (!stepPoints.empty()) show(stepPoints[0].get(), true);
}

void HelperPost::StepUp() {
    Helper* h = helper.get();
    if (!h || !h->hired()) return;
    // Read before the helper steps up, because the old count is the index of the point just
    // bought. At 0, point 0 is hidden later and point 1 shown.
    const size_t bought = size_t(h->step());
    h->StepUp();
    if (bought < stepPoints.size()) hideLater(stepPoints[bought].get());
    if (bought + 1 < stepPoints.size()) show(stepPoints[bought + 1].get(), true);
}

stations::PurchasableItem* HelperPost::nextPoint() const {
    const Helper* h = helper.get();
    if (!offered_ || !h) return nullptr;
    stations::PurchasableItem* point = nullptr;
    if (!h->hired())
        point = hirePoint.get();
    else if (size_t(h->step()) < stepPoints.size())
        point = stepPoints[size_t(h->step())].get();
    // A bought point stays visible for hideDelay, so being live is not enough to be on offer.
    return live(point) && !point->isPurchased ? point : nullptr;
}

int HelperPost::servedKind() const {
    const Helper* h = helper.get();
    const stations::Giver* source = h ? h->source.get() : nullptr;
    if (!live(source)) return -1;
    const int carried = frame::kindIndex(source->collectableType);
    for (const HelperStop& stop : h->destinations) {
        const stations::Taker* t = stop.taker.get();
        if (!live(t) || frame::kindIndex(t->takerType) != carried) continue;
        const stations::Giver* out = t->giver.get();
        // A taker with no giver makes nothing, so the kind delivered is the kind served.
        return out ? frame::kindIndex(out->collectableType) : carried;
    }
    return -1;
}

}  // namespace helpers
