/*
 * Drives the card over a station from the text of its count label. A giver's gift count is polled
 * each late tick and written to the label only when it has changed; a purchase point writes the
 * label itself, and only its bought flag is watched here. The card's visibility is settled last,
 * from whatever text the label then holds.
 */
#include "stations/station_marker.h"

#include <cstdio>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/trace.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphics.h"
#include "frame/game_preferences.h"
#include "idle/arcade_manager.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"

namespace stations {

// Returns the text's length, so 6 gifts give "x6" and 2. No gifts, or a text too long for the
// buffer, give 0, which the caller turns into an empty label.
int StationMarker::formatGifts(int32_t gifts, char* buffer, int size) {
    if (gifts <= 0 || size <= 0) return 0;
    const int len = std::snprintf(buffer, size_t(size), "x%d", gifts);
    return len > 0 && len < size ? len : 0;
}

void StationMarker::start() {
    if (const PurchasableItem* point = purchase.get()) {
        // A point authored as bought starts bought: nothing to celebrate.
        bought_ = point->isPurchased;
        if (engine::ui::Image* image = icon.get();
            image && point->moneyPrice > 0 && !moneySprite.empty())
            image->sprite = moneySprite;
        else if (image)
            if (idle::ArcadeManager* arcade = idle::ArcadeManager::Instance())
                image->sprite =
                    arcade->getResourceSprite(static_cast<int32_t>(point->purchasableType));
    }
    lateUpdate();
}

void StationMarker::lateUpdate() {
    engine::ui::Text* label = count.get();
    // shownGifts_ starts at -1, so the first pass writes even a count of 0 and clears any authored
    // text.
    if (const Giver* g = giver.get(); g && label && g->CurrentGiftCount != shownGifts_) {
        shownGifts_ = g->CurrentGiftCount;
        char buffer[16];
        label->setText(std::string_view(buffer, size_t(formatGifts(shownGifts_, buffer, 16))));
    }
    if (const PurchasableItem* point = purchase.get(); point && point->isPurchased && !bought_) {
        bought_ = true;
        celebrate();
    }
    if (engine::SceneObject* c = card.get()) {
        const bool has = label && !label->text.empty();
        if (c->activeSelf() != has) c->setActive(has);
    }
}

void StationMarker::celebrate() {
    if (engine::ParticleSystem* particles = burst.get()) particles->Play();
    if (engine::AudioSource* sound = chime.get();
        sound && (!gamePreferences || gamePreferences->SFX))
        sound->Play();
    engine::traceEvent("purchase_fx", [&] {
        return nlohmann::json{{"point", purchase.get() ? purchase->object()->path() : ""},
                              {"chime", chime.get() != nullptr}};
    });
}

}  // namespace stations
