/*
 * Tests the banner layout of AdsController and the way NetworkAds initialises, polls and shows its
 * placements. BannerRoom builds a small interface with known sizes, so the expected offsets can be
 * worked out by hand. NetworkAdsTest puts FakeAdService into the world's services; the fake
 * records the calls it gets and lets a test choose when a placement is ready and how showing it
 * ends. Components act as frames pass, so the tests set their fields first, then step the world
 * and read the records.
 */
#include <gtest/gtest.h>

#include <map>

#include "ads/ads_controller.h"
#include "ads/network_ads.h"
#include "ads_test_world.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::ui::RectTransform;

// The expected heights equal 60 times dpi / 160 rounded, with halves going to the even number: 240
// gives 1.5, then 2 and 120; 400 gives 2.5, also 2 and 120; 560 gives 3.5, then 4 and 240. The
// values 239 and 241 lie just either side of a half.
TEST(AdsController, AdHeightRoundsHalvesToEven) {
    const std::pair<float, float> cases[] = {{160, 60}, {240, 120}, {400, 120}, {480, 180},
                                             {80, 0},   {40, 0},    {560, 240}, {320, 120},
                                             {239, 60}, {241, 120}};
    for (auto [dpi, height] : cases) EXPECT_EQ(ads::AdsController::adHeight(dpi), height) << dpi;
    adstest::AdsWorld w;
    w.screen.density = 400;
    // Without an argument the height follows the density of the screen set above.
    EXPECT_EQ(ads::AdsController::adHeight(), 120);
}

struct BannerRoom : ::testing::Test {
    adstest::AdsWorld w;
    ads::AdsController* controller = nullptr;
    engine::SceneObject* strip = nullptr;
    RectTransform* room = nullptr;

    BannerRoom() {
        // The instance is static and outlives a test, so it is cleared before this room's
        // controller is made. The destructor clears it again before the world goes away.
        ads::AdsController::_instance.reset(nullptr);
        w.screen.w = 1080;
        w.screen.h = 1920;  // 1.5 x 1280
        // A density of 480 gives a banner 180 pixels high, the number behind the offsets expected
        // below.
        w.screen.density = 480;
        engine::World& world = w.world;
        world.beginBuild();
        auto* holder = world.createObject("AdsController");
        strip = world.createObject("Strip");
        strip->addComponent<RectTransform>()->sizeDelta = {300, 20};
        auto* roomObject = world.createObject("Room");
        room = roomObject->addComponent<RectTransform>();
        room->anchorMin = {0, 0};
        room->anchorMax = {1, 1};
        // With the pivot at 0 the anchored position is itself the minimum offset, so the left
        // offset can be read straight from it.
        room->pivot = {0, 0};
        room->sizeDelta = {-60, -40};
        room->anchoredPosition = {30, 10};  // left offset 30
        controller = holder->addComponent<ads::AdsController>();
        // A missing entry and an object without a rectangle are skipped.
        controller->BannerAdBView = {engine::Ref<engine::SceneObject>(strip),
                                     {},
                                     engine::Ref<engine::SceneObject>(world.createObject("Bare"))};
        controller->settingSpaceForBannerBottom = {engine::Ref<engine::SceneObject>(roomObject),
                                                   {}};
        world.endBuild();
        // The lists are filled by now, and the tests read the counts and the screen scale after
        // this frame.
        w.frames(1);
    }
    ~BannerRoom() override { ads::AdsController::_instance.reset(nullptr); }
};

TEST_F(BannerRoom, LiftsTheRoomAboveTheBannerInInterfaceUnits) {
    // The totals count list entries, including the missing one and the object without a rectangle.
    EXPECT_EQ(controller->totalBannerCounter, 3);
    EXPECT_EQ(controller->totalBottomSpaceOfBanner, 2);
    EXPECT_FLOAT_EQ(controller->screenHeight, 1920);
    EXPECT_FLOAT_EQ(controller->offect, 1.5f);
    const float top = room->offsetMin().y;
    controller->setBannerBottom();
    // The strip gets the banner's 180 pixels plus 5. In the room the 180 pixels are divided by the
    // scale of 1.5 first, which gives 120, and 5 more make 125.
    EXPECT_EQ(strip->getComponent<RectTransform>()->sizeDelta, (engine::Vec2{0, 185}));
    EXPECT_FLOAT_EQ(room->offsetMax().y, -125.0f);  // bottom edge 125 units up
    // The left offset is scaled as well: 30 / 1.5 = 20.
    EXPECT_FLOAT_EQ(room->offsetMin().x, 20.0f);
    // The other vertical edge must stay where it was before the call.
    EXPECT_FLOAT_EQ(room->offsetMin().y, top);
    // The left offset is divided again on every call; the bottom stays.
    controller->setBannerBottom();
    EXPECT_NEAR(room->offsetMin().x, 20.0f / 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(room->offsetMax().y, -125.0f);
}

TEST_F(BannerRoom, BackgroundSwitchAndSingleSurvivingInstance) {
    controller->bannerBgSet(false);
    EXPECT_FALSE(strip->activeSelf());
    controller->bannerBgSet(true);
    EXPECT_TRUE(strip->activeSelf());

    EXPECT_EQ(ads::AdsController::_instance.get(), controller);
    // A later controller must give way: its whole object disappears and the first one stays the
    // instance.
    auto* second = w.world.createObject("AdsController 2");
    second->addComponent<ads::AdsController>();
    w.frames(1);
    EXPECT_EQ(ads::AdsController::_instance.get(), controller);
    EXPECT_EQ(w.world.find("AdsController 2"), nullptr);
    ads::AdsController::_instance->ShowInterstitialAd();  // the level win's call: does nothing
}

/// An ad network as on a phone: placements become ready after `readyAfter` polls.
class FakeAdService : public engine::AdService {
  public:
    bool supported = true;
    bool initializedFlag = false;
    std::vector<std::pair<std::string, bool>> initCalls;
    // Both maps are mutable because isReady() is const yet counts its calls, and because
    // operator[] adds a missing placement with 0.
    mutable std::map<std::string, int> readyAfter;
    mutable std::map<std::string, int> polls;
    std::vector<std::string> shown, banners;
    std::vector<engine::BannerPosition> positions;
    engine::AdShowResult result = engine::AdShowResult::Finished;

    bool isSupported() const override { return supported; }
    bool isInitialized() const override { return initializedFlag; }
    void initialize(const std::string& id, bool testMode) override {
        initCalls.push_back({id, testMode});
        initializedFlag = true;
    }
    bool isReady(const std::string& placement) const override {
        int& n = polls[placement];
        // Compares the number of earlier polls: with readyAfter at 4, the polls numbered 0 to 3
        // fail and the fifth succeeds. A placement that was never set up is ready at its first
        // poll.
        return n++ >= readyAfter[placement];
    }
    void show(const std::string& placement,
              std::function<void(engine::AdShowResult)> done) override {
        shown.push_back(placement);
        // The result is delivered before show() returns, so a test can check logs and banners
        // right after the call, without stepping frames.
        done(result);
    }
    void setBannerPosition(engine::BannerPosition p) override { positions.push_back(p); }
    void showBanner(const std::string& placement) override { banners.push_back(placement); }
    void hideBanner() override {}
};

struct NetworkAdsTest : ::testing::Test {
    adstest::AdsWorld w;
    FakeAdService service;
    NetworkAdsTest() { w.services.ads = &service; }
    // The identifiers are set after the component is created but before a frame runs, so a test
    // has to step the world before it looks for the initialisation.
    idlegame::NetworkAds* make(engine::RuntimePlatform platform) {
        w.services.platform = platform;
        auto* ads = w.world.createObject("Ads")->addComponent<idlegame::NetworkAds>();
        ads->playStoreID = "android-id";
        ads->appStoreID = "ios-id";
        return ads;
    }
};

TEST_F(NetworkAdsTest, InitialisesWithThePlatformsIdentifierAndShowsTheBannerOncePerRoutine) {
    const std::pair<engine::RuntimePlatform, const char*> cases[] = {
        {engine::RuntimePlatform::Android, "android-id"},
        {engine::RuntimePlatform::IPhone, "ios-id"}};
    for (auto [platform, id] : cases) {
        SCOPED_TRACE(id);
        // Assigning in place clears the records of the previous platform while the world's pointer
        // to the service stays valid.
        service = FakeAdService{};
        // Both routines poll through the same counter, so they reach the fifth poll together
        // rather than one by one.
        service.readyAfter["banner"] = 4;  // ready at the fifth poll
        auto* ads = make(platform);
        EXPECT_EQ(ads->bannerID, "banner");
        EXPECT_EQ(ads->interstitialID, "video");
        EXPECT_EQ(ads->rewardedID, "rewardedVideo");
        w.frames(1);
        ASSERT_EQ(service.initCalls.size(), 1u);
        // The false is the test mode flag.
        EXPECT_EQ(service.initCalls[0], (std::pair<std::string, bool>{id, false}));
        EXPECT_TRUE(service.banners.empty());
        // Two routines (creation, start) poll every 0.5 s; each shows the banner once.
        w.frames(60);
        EXPECT_EQ(service.banners, (std::vector<std::string>{"banner", "banner"}));
        EXPECT_EQ(service.positions.size(), 2u);
        EXPECT_EQ(service.positions[0], engine::BannerPosition::BottomCenter);
        // More time brings no further banner, which shows that a routine ends once it has shown
        // one.
        w.frames(120);
        EXPECT_EQ(service.banners.size(), 2u);
        // Removes this platform's component, so that it cannot add calls to the records of the
        // next case.
        w.world.destroy(ads->object());
        w.frames(1);
    }
}

TEST_F(NetworkAdsTest, OffThePhonesOrUnsupportedNothingInitialises) {
    // On the desktop not even a poll may happen, which is stricter than showing no banner.
    make(engine::RuntimePlatform::Desktop);
    w.frames(120);
    EXPECT_TRUE(service.initCalls.empty());
    EXPECT_TRUE(service.banners.empty());
    EXPECT_TRUE(service.polls.empty()) << "the banner routine ends at once";

    FakeAdService unsupported;
    unsupported.supported = false;
    w.services.ads = &unsupported;
    // The platform is right this time, so the missing support alone has to prevent the
    // initialisation.
    make(engine::RuntimePlatform::Android);
    w.frames(2);
    EXPECT_TRUE(unsupported.initCalls.empty());

    // An initialised service is not initialised again.
    FakeAdService ready;
    ready.initializedFlag = true;
    w.services.ads = &ready;
    make(engine::RuntimePlatform::Android);
    w.frames(2);
    EXPECT_TRUE(ready.initCalls.empty());
    // The creation routine finds the banner ready at its first poll. The routine from start() does
    // not run when there is nothing to initialise, so one banner is expected rather than two.
    EXPECT_EQ(ready.banners.size(), 1u) << "only the creation routine runs";
}

TEST_F(NetworkAdsTest, InterstitialAndRewardedPlacementsLogTheirResults) {
    auto* ads = make(engine::RuntimePlatform::Android);
    w.frames(2);
    // The start-up has shown banners of its own; clearing them leaves those caused by the calls
    // below.
    service.banners.clear();

    // Not ready: nothing shown, no banner routine.
    service.readyAfter["video"] = 1000;
    ads->ShowInterstitialAd();
    // Time passes here to show that an interstitial that was not ready is not shown later either.
    w.frames(60);
    EXPECT_TRUE(service.shown.empty());
    EXPECT_TRUE(service.banners.empty());

    // A failure is logged as an error; a skipped or finished ad is logged as plain information.
    const std::tuple<engine::AdShowResult, engine::LogLevel, const char*> results[] = {
        {engine::AdShowResult::Failed, engine::LogLevel::Error, "The ad failed to be shown."},
        {engine::AdShowResult::Skipped, engine::LogLevel::Info,
         "The ad was skipped before reaching the end."},
        {engine::AdShowResult::Finished, engine::LogLevel::Info, "The ad was successfully shown."},
    };
    // From here on the interstitial is ready at once, so the outcome depends on the chosen result
    // alone.
    service.readyAfter["video"] = 0;
    service.polls.clear();
    for (auto [result, level, message] : results) {
        SCOPED_TRACE(message);
        service.result = result;
        // Made anew for each result, so the line counts below start at zero.
        engine::LogCapture log;
        service.shown.clear();
        service.banners.clear();
        ads->ShowInterstitialAd();
        EXPECT_EQ(service.shown, std::vector<std::string>{"video"});
        EXPECT_EQ(service.banners, std::vector<std::string>{"banner"}) << "the banner comes back";
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, level);
        EXPECT_EQ(log.lines()[0].text, message);

        // The rewarded ad is checked on its own. It logs its method name before the result, hence
        // two lines where the interstitial has one.
        log.clear();
        service.shown.clear();
        ads->ShowRewardedAd();
        EXPECT_EQ(service.shown, std::vector<std::string>{"rewardedVideo"});
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].text, "ShowRewardedAd");
        EXPECT_EQ(log.lines()[1].text, message);
    }
    // The few polls made so far stay far below 1000, so the rewarded ad now counts as not ready
    // and must not be shown.
    service.readyAfter["rewardedVideo"] = 1000;
    service.shown.clear();
    ads->ShowRewardedAd();
    EXPECT_TRUE(service.shown.empty());
}

}  // namespace
