/*
 * Starts the advertising network on a phone and shows its banner, interstitial and rewarded
 * placements. awake settles the game identifiers, start initialises the service with the one for
 * the running platform, and a routine polls until the banner can be shown. The two show operations
 * do nothing unless their placement is ready, and the results come back through a callback to
 * HandleShowResult.
 */
#include "ads/network_ads.h"

#include "engine/core/log.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace idlegame {

engine::AdService* NetworkAds::service() const {
    return world().services().ads;
}

bool NetworkAds::onPhone() const {
    const engine::RuntimePlatform platform = world().services().platform;
    return platform == engine::RuntimePlatform::Android ||
           platform == engine::RuntimePlatform::IPhone;
}

void NetworkAds::awake() {
    if (gameIds) {
        playStoreID = gameIds->playStoreID;
        appStoreID = gameIds->appStoreID;
    }
    // When start returns early because the service is already initialised, this is the routine
    // that brings up the banner.
    startRoutine(ShowBannerWhenReady());
}

void NetworkAds::start() {
    engine::AdService* ads = service();
    // An initialised service is left alone, so a second component in the same run does not
    // initialise it again.
    if (!ads || !ads->isSupported() || ads->isInitialized()) return;
    const std::string* gameId = nullptr;
    switch (world().services().platform) {
        case engine::RuntimePlatform::Android:
            gameId = &playStoreID;
            break;
        case engine::RuntimePlatform::IPhone:
            gameId = &appStoreID;
            break;
        default:
            return;
    }
    ads->initialize(*gameId, false);
    startRoutine(ShowBannerWhenReady());
}

engine::Routine NetworkAds::ShowBannerWhenReady() {
    if (!onPhone()) co_return;
    while (true) {
        // The service is looked up again on each pass, so one that is missing at first only delays
        // the banner.
        engine::AdService* ads = service();
        if (ads && ads->isReady(bannerID)) {
            ads->setBannerPosition(engine::BannerPosition::BottomCenter);
            ads->showBanner(bannerID);
            co_return;
        }
        co_await engine::WaitSeconds{0.5f};
    }
}

void NetworkAds::ShowInterstitialAd() {
    engine::AdService* ads = service();
    if (!ads || !ads->isReady(interstitialID)) return;
    // The result may come back later, so the callback holds a Ref instead of a bare this and drops
    // the result if the Ref no longer resolves.
    engine::Ref<NetworkAds> self(this);
    ads->show(interstitialID, [self](engine::AdShowResult result) {
        if (NetworkAds* me = self.get()) me->HandleShowResult(result);
    });
    // The routine starts as soon as the ad has been requested and does not wait for its result.
    startRoutine(ShowBannerWhenReady());
}

void NetworkAds::ShowRewardedAd() {
    engine::log::info("ShowRewardedAd");
    engine::AdService* ads = service();
    if (!ads || !ads->isReady(rewardedID)) return;
    engine::Ref<NetworkAds> self(this);
    ads->show(rewardedID, [self](engine::AdShowResult result) {
        if (NetworkAds* me = self.get()) me->HandleShowResult(result);
    });
}

void NetworkAds::HandleShowResult(engine::AdShowResult result) {
    switch (result) {
        case engine::AdShowResult::Failed:
            engine::log::error("The ad failed to be shown.");
            break;
        case engine::AdShowResult::Skipped:
            engine::log::info("The ad was skipped before reaching the end.");
            break;
        case engine::AdShowResult::Finished:
            engine::log::info("The ad was successfully shown.");
            break;
    }
}

}  // namespace idlegame
