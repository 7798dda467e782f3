// The game's ad moments: one scene-surviving controller. No ad network is attached to it, so its
// ad operations do nothing; it lays out room for a bottom banner and switches the banner's
// background strip.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace ads {

class AdsController : public engine::Component {
  public:
    /// The first controller created; it lives for the whole run.
    static inline engine::Ref<AdsController> _instance;

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Interface objects forming the banner's background strip.
    std::vector<engine::Ref<engine::SceneObject>> BannerAdBView;
    /// Interface objects whose rectangle's bottom edge is lifted above the banner (objects
    /// without a rectangle are skipped).
    std::vector<engine::Ref<engine::SceneObject>> settingSpaceForBannerBottom;
    /// Entries of the two lists, counted when the controller is created.
    int totalBottomSpaceOfBanner = 0;
    int totalBannerCounter = 0;
    /// Interface units per banner pixel: the screen height over the 1280 reference.
    float offect = 0.0f;
    /// Screen height in pixels, taken at start.
    float screenHeight = 0.0f;

    /// The first one stays (its object survives scene loads); a later one removes its object.
    void awake() override;
    void start() override;
    void OnEnableInit(frame::ReferenceManager* hub);

    /// Banner height in screen pixels: dpi / 160 rounded to the nearest whole number (a half
    /// goes to the even neighbour), times 60.
    static float adHeight();
    /// The same for a given density.
    static float adHeight(float dpi);
    /// Gives each banner strip the banner's height plus 5 and lifts each banner-room
    /// rectangle's bottom edge to the banner's height (in interface units) plus 5; the
    /// rectangle's left offset is divided by `offect` on every call.
    void setBannerBottom();
    /// Shows or hides each present banner strip among the first `totalBannerCounter`.
    void bannerBgSet(bool isEnable);
    bool isRewardedAdLoad() { return true; }

    // No ad network: these do nothing. The level win calls ShowInterstitialAd on `_instance`.
    void Init() {}
    void RequestBannerAd() {}
    void DestroyBannerAd() {}
    void RequestAndLoadInterstitialAd() {}
    void ShowInterstitialAd() {}
    void DestroyInterstitialAd() {}
    void RequestAndLoadRewardedAd() {}
    void RequestAndLoadRewardedInterstitialAd() {}
    void ShowRewardedInterstitialAd() {}
    void RequestAndLoadAppOpenAd(bool /*isShowAd*/) {}
    void ShowAppOpenAd() {}
    void ShowRewardedAd(int /*rewardType*/) {}
    void rewardUserData() {}
    void SetAdAfterPopup() {}
};

}  // namespace ads
