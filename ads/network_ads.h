// The advertising network: initialised once per run with the game's identifier for the running
// platform, it keeps a bottom banner on screen and offers an interstitial and a rewarded
// placement whose results are only logged (no reward is granted here).
#pragma once

#include <string>

#include "engine/content/asset.h"
#include "engine/platform/services.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace idlegame {

/// The ad network's game identifiers, one per platform (configuration).
class AdNetworkIds : public engine::Asset {
  public:
    std::string playStoreID;
    std::string appStoreID;
};

class NetworkAds : public engine::Component {
  public:
    /// When set, supplies `playStoreID` and `appStoreID` at creation.
    const AdNetworkIds* gameIds = nullptr;
    /// The network's game identifier on Android.
    std::string playStoreID;
    /// The network's game identifier on iOS.
    std::string appStoreID;
    std::string bannerID = "banner";
    std::string interstitialID = "video";
    std::string rewardedID = "rewardedVideo";

    void awake() override;
    void start() override;

    /// Shows the interstitial when it is ready, then brings the banner back.
    void ShowInterstitialAd();
    /// Shows the rewarded placement when it is ready (the result is only logged).
    void ShowRewardedAd();
    void HandleShowResult(engine::AdShowResult result);
    void OnFinished() {}
    void OnSkipped() {}
    void OnFailed() {}

    /// Polls every 0.5 s until the banner placement is ready, then shows it at the bottom
    /// centre; ends at once off the phone platforms.
    engine::Routine ShowBannerWhenReady();

  private:
    engine::AdService* service() const;
    bool onPhone() const;
};

}  // namespace idlegame
