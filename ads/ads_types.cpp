/*
 * Binds string names to the fields and operations of the ad components and of their configuration
 * asset in the engine's registry. One call to registerTypes enters all three types; further calls
 * return at once. The names are plain strings, so renaming a member in C++ leaves its registered
 * name as it was, and data that uses the name must be changed separately.
 */
#include "ads/ads_types.h"

#include "ads/ads_controller.h"
#include "ads/network_ads.h"
#include "engine/content/registry.h"
#include "frame/reference_manager.h"

namespace ads {

void registerTypes() {
    // A function-local static keeps its value between calls, so a second call leaves before it
    // touches the registry.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    // The two counts, offect and screenHeight are not bound as fields because awake and start
    // compute them at run time.
    r.component<AdsController>("AdsController")
        .field("referenceManager", &AdsController::referenceManager)
        .field("BannerAdBView", &AdsController::BannerAdBView)
        .field("settingSpaceForBannerBottom", &AdsController::settingSpaceForBannerBottom)
        .op("setBannerBottom", &AdsController::setBannerBottom)
        .op("bannerBgSet", &AdsController::bannerBgSet)
        .op("Init", &AdsController::Init)
        .op("RequestBannerAd", &AdsController::RequestBannerAd)
        .op("DestroyBannerAd", &AdsController::DestroyBannerAd)
        .op("RequestAndLoadInterstitialAd", &AdsController::RequestAndLoadInterstitialAd)
        .op("ShowInterstitialAd", &AdsController::ShowInterstitialAd)
        .op("DestroyInterstitialAd", &AdsController::DestroyInterstitialAd)
        .op("RequestAndLoadRewardedAd", &AdsController::RequestAndLoadRewardedAd)
        .op("RequestAndLoadRewardedInterstitialAd",
            &AdsController::RequestAndLoadRewardedInterstitialAd)
        .op("ShowRewardedInterstitialAd", &AdsController::ShowRewardedInterstitialAd)
        .op("RequestAndLoadAppOpenAd", &AdsController::RequestAndLoadAppOpenAd)
        .op("ShowAppOpenAd", &AdsController::ShowAppOpenAd)
        .op("ShowRewardedAd", &AdsController::ShowRewardedAd)
        .op("rewardUserData", &AdsController::rewardUserData)
        .op("SetAdAfterPopup", &AdsController::SetAdAfterPopup);

    // The network's game identifiers are configuration: each must be set.
    r.asset<idlegame::AdNetworkIds>("AdNetworkIds")
        .field("playStoreID", &idlegame::AdNetworkIds::playStoreID)
        .required()
        .field("appStoreID", &idlegame::AdNetworkIds::appStoreID)
        .required();
    // Identifiers can come by two routes. When gameIds is set, awake copies both strings from the
    // asset over the component's own; when it is null, the values bound here as playStoreID and
    // appStoreID stand.
    r.component<idlegame::NetworkAds>("NetworkAds")
        .field("gameIds", &idlegame::NetworkAds::gameIds)
        .field("playStoreID", &idlegame::NetworkAds::playStoreID)
        .field("appStoreID", &idlegame::NetworkAds::appStoreID)
        .field("bannerID", &idlegame::NetworkAds::bannerID)
        .field("interstitialID", &idlegame::NetworkAds::interstitialID)
        .field("rewardedID", &idlegame::NetworkAds::rewardedID)
        .op("ShowInterstitialAd", &idlegame::NetworkAds::ShowInterstitialAd)
        .op("ShowRewardedAd", &idlegame::NetworkAds::ShowRewardedAd);
}

}  // namespace ads
