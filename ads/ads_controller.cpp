/*
 * Lays out the room a bottom banner needs and switches the strip behind it. awake counts the
 * entries of the two object lists and start derives the interface scale from the screen;
 * setBannerBottom combines those counts, that scale and a banner height taken from the display
 * density. The scale is zero until start has run and setBannerBottom divides by it, so start must
 * come first.
 */
#include "ads/ads_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "frame/reference_manager.h"

namespace ads {

void AdsController::awake() {
    frame::publishPersistent(_instance, this);
    totalBottomSpaceOfBanner = int(settingSpaceForBannerBottom.size());
    totalBannerCounter = int(BannerAdBView.size());
}

void AdsController::start() {
    engine::Screen* screen = world().services().screen;
    const float height = screen ? float(screen->height()) : 1280.0f;
    const float width = screen ? float(screen->width()) : 720.0f;
    screenHeight = height;
    // The width term is multiplied by zero, so only the height counts: a screen 1920 pixels high
    // gives 1.5.
    offect = screenHeight / 1280.0f + (width / 720.0f) * 0.0f;
}

void AdsController::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

float AdsController::adHeight(float dpi) {
    // nearbyint rounds in the default mode: to the nearest, halves to the even neighbour.
    return std::nearbyint(dpi / 160.0f) * 60.0f;
}

float AdsController::adHeight() {
    engine::World* world = engine::World::current();
    engine::Screen* screen = world ? world->services().screen : nullptr;
    // Without a world or a screen the density falls back to 160, which gives a height of 60.
    return adHeight(screen ? screen->dpi() : 160.0f);
}

void AdsController::setBannerBottom() {
    const float a = adHeight();
    // The count dates from awake. Taking the smaller of it and the present size keeps the loop in
    // range if the list has shrunk, while entries added later are left out.
    const size_t strips = std::min(size_t(std::max(totalBannerCounter, 0)), BannerAdBView.size());
    for (size_t i = 0; i < strips; ++i) {
        engine::SceneObject* strip = BannerAdBView[i].get();
        if (!strip) continue;
        if (auto* rect = strip->getComponent<engine::ui::RectTransform>())
            rect->sizeDelta = {0.0f, a + 5.0f};
    }
    const size_t rooms =
        std::min(size_t(std::max(totalBottomSpaceOfBanner, 0)), settingSpaceForBannerBottom.size());
    for (size_t i = 0; i < rooms; ++i) {
        engine::SceneObject* room = settingSpaceForBannerBottom[i].get();
        auto* rect = room ? room->getComponent<engine::ui::RectTransform>() : nullptr;
        if (!rect) continue;
        // The interface runs y down: the left offset is offsetMin().x, and the bottom edge sits
        // at -offsetMax().y above the anchors' bottom.
        rect->setOffsetMin({rect->offsetMin().x / offect, rect->offsetMin().y});
        // At 320 dpi on a screen 1920 pixels high, a is 120 and the scale 1.5, so the edge is
        // lifted by 120 / 1.5 + 5 = 85 units.
        rect->setOffsetMax({rect->offsetMax().x, -(a / offect + 5.0f)});
    }
}

void AdsController::bannerBgSet(bool isEnable) {
    const size_t strips = std::min(size_t(std::max(totalBannerCounter, 0)), BannerAdBView.size());
    for (size_t i = 0; i < strips; ++i)
        if (engine::SceneObject* strip = BannerAdBView[i].get()) strip->setActive(isEnable);
}

}  // namespace ads
