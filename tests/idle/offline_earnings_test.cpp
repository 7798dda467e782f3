// Earnings of the time away: the offer from the saved time and the clock, the welcome-back
// window's collect and rewarded double, and closing it without losing the offer.
#include "idle/offline_earnings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "ads/sdk.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"

namespace {

using engine::SceneObject;
using idle::OfflineEarnings;

// The clock stands still at this second, so the time away in a case is exactly the offset taken
// from it.
constexpr double kNow = 1800000000.0;

struct FixedClock : engine::WallClock {
    double now = kNow;
    double nowUtc() const override { return now; }
};

/// A host that answers every video with a fixed list of codes.
struct ScriptedHost : engine::NativeBridge {
    // The codes are delivered in this order; an empty list means the video never reports back.
    std::vector<int> codes;
    int videos = 0;
    bool callStatic(const std::string&, const std::string&,
                    const std::vector<std::string>&) override {
        return true;
    }
    bool callStatic(const std::string&, const std::string& method,
                    std::shared_ptr<engine::NativeObject> callback) override {
        // Other methods that take a callback receive the codes too, but only video requests are
        // counted.
        if (method == "showVideo") ++videos;
        // The results arrive inside the call itself, before it returns to whoever asked for the
        // video.
        for (int code : codes) callback->onResult(code);
        return true;
    }
};

// A scene with only the welcome-back window and the component under test. The fakes are declared
// before the world, so they outlive it. The scene builder keeps `this`, so an instance must stay
// where it was constructed.
struct OfflineScene {
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::PreferenceStore prefs;
    FixedClock clock;
    ScriptedHost host;
    engine::Services services;
    engine::World world;
    frame::RD_IdleData data;
    OfflineEarnings* offline = nullptr;
    engine::ui::Window* window = nullptr;
    engine::ui::Text *away = nullptr, *amount = nullptr;
    engine::ui::Button *collect = nullptr, *doubler = nullptr;

    /// `lastSeen`: the saved time (none: no key).
    explicit OfflineScene(std::optional<double> lastSeen) {
        services.screen = &screen;
        services.input = &input;
        services.prefs = &prefs;
        services.clock = &clock;
        services.nativeBridge = &host;
        world.setServices(&services);
        world.addSystem<engine::ui::UiSystem>(world);
        // The saved time must be in place before the scene loads, because the offer is worked out
        // while the constructor runs.
        if (lastSeen) prefs.setDouble(frame::keys::lastSeenUtc, *lastSeen);
        data.moneyPerSecond = 0.5f;
        // Balance and total start at different values, so a mix-up of the two would show in the
        // sums.
        data.moneyAmountDouble = 100.0;
        data.farmWorth = 300.0;
        // The outer function ignores the scene name and returns the one that builds the objects.
        // The raw pointers kept here belong to the world and are valid only while it lives.
        world.setSceneBuilder([this](const std::string&) {
            return [this](engine::World& w) {
                SceneObject* canvas = w.createObject("HUD");
                canvas->addComponent<engine::ui::Canvas>();
                SceneObject* win = w.createObject("WelcomeBackWindow", canvas);
                window = win->addComponent<engine::ui::Window>();
                away = w.createObject("Away", win)->addComponent<engine::ui::Text>();
                amount = w.createObject("Amount", win)->addComponent<engine::ui::Text>();
                collect = w.createObject("Collect", win)->addComponent<engine::ui::Button>();
                doubler = w.createObject("Double", win)->addComponent<engine::ui::Button>();
                offline = w.createObject("OfflineEarnings")->addComponent<OfflineEarnings>();
                offline->data = &data;
                offline->window = window;
                offline->awayText = away;
                offline->amountText = amount;
                offline->collectButton = collect;
                offline->doubleButton = doubler;
            };
        });
        EXPECT_TRUE(world.loadSceneNow("Main"));
        // Closing the window first means that one found open after the 20 frames was opened by the
        // offer.
        window->Close();
        frames(20);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input.beginFrame();
            world.step(1.0f / 60.0f);
        }
    }
};

TEST(OfflineEarnings, OfferFollowsTheTimeAwayTheMinimumAndTheCap) {
    // 0.5 per income step, 6 steps a second: 3 a second while away.
    struct Case {
        const char* what;
        std::optional<double> lastSeen;
        // The two can disagree: 59.5 seconds away is reported but pays 0, and 30 hours is reported
        // in full while the amount stops at 8 hours, 28800 x 3 = 86400. A saved time ahead of the
        // clock gives 0, never a negative value.
        double away, amount;
        // Set only beyond the cap; exactly 8 hours pays the same 86400 without it.
        bool capped;
    } cases[] = {
        {"no saved time", std::nullopt, 0, 0, false},
        {"just under the minimum", kNow - 59.5, 59.5, 0, false},
        {"exactly the minimum", kNow - 60, 60, 180, false},
        {"one hour", kNow - 3600, 3600, 10800, false},
        {"at the cap", kNow - 8 * 3600, 8 * 3600, 86400, false},
        {"past the cap", kNow - 30 * 3600, 30 * 3600, 86400, true},
        {"clock went backwards", kNow + 5, 0, 0, false},
        {"saved from the far future", 1e300, 0, 0, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0, false},
    };
    // No services are needed here, since Evaluate gets the saved time, the current time and the
    // income as arguments.
    engine::World world;
    OfflineEarnings* offline =
        world.createObject("OfflineEarnings")->addComponent<OfflineEarnings>();
    for (const Case& c : cases) {
        const idle::OfflineOffer offer = offline->Evaluate(c.lastSeen, kNow, 0.5);
        EXPECT_DOUBLE_EQ(offer.away, c.away) << c.what;
        EXPECT_DOUBLE_EQ(offer.amount, c.amount) << c.what;
        EXPECT_EQ(offer.capped, c.capped) << c.what;
    }
    offline->earningsFraction = 0.25;
    // One hour is worth 10800 in full, and a quarter of that is 2700.
    EXPECT_DOUBLE_EQ(offline->Evaluate(kNow - 3600, kNow, 0.5).amount, 2700.0);
}

TEST(OfflineEarnings, CollectAddsTheOfferOnceToBalanceAndTotalAndStoresTheNewTime) {
    engine::Trace::get().openInMemory();
    // 3 hours 12 minutes are 11520 seconds, and at 3 a second they earn 34560.
    OfflineScene s(kNow - (3 * 3600 + 12 * 60));
    ASSERT_TRUE(s.window->isOpen());
    EXPECT_EQ(s.away->text, "离开了 3小时12分");
    EXPECT_EQ(s.amount->text, "$34560.0");
    // The new time is stored as soon as the offer is made, before anything is collected, so the
    // same absence cannot be offered again.
    EXPECT_DOUBLE_EQ(s.prefs.getDouble(frame::keys::lastSeenUtc), kNow);
    s.collect->onClick.invoke();
    // The second click comes with no frame in between, so the first must have used up the offer at
    // once rather than when the window finishes closing.
    s.collect->onClick.invoke();
    s.frames(30);
    EXPECT_DOUBLE_EQ(s.data.moneyAmountDouble, 100.0 + 34560.0);
    EXPECT_DOUBLE_EQ(s.data.farmWorth, 300.0 + 34560.0);
    EXPECT_FALSE(s.window->isOpen());
    int collected = 0;
    for (const auto& e : engine::Trace::get().events())
        if (e.value("ev", "") == "offline_collected") {
            ++collected;
            // The default is true, so an event that lacks the field fails as well.
            EXPECT_FALSE(e.value("doubled", true));
        }
    // Two clicks leave one event, matching the single payment.
    EXPECT_EQ(collected, 1);
    engine::Trace::get().close();
}

TEST(OfflineEarnings, OnlyASuccessfulVideoDoubles) {
    struct Case {
        const char* what;
        // Only code 1 earns the double. Codes around it, as in 2, 1, 3, must not cancel it, and a
        // second 1 must not pay again.
        std::vector<int> codes;
        // An hour away offers 10800, so a doubled offer brings 21600.
        double gained;
    } cases[] = {
        {"watched", {2, 1, 3}, 2 * 10800.0},
        {"reported success twice", {1, 1}, 2 * 10800.0},
        {"skipped, then collect", {2, 3}, 10800.0},
        {"failed, then collect", {0}, 10800.0},
    };
    for (const Case& c : cases) {
        OfflineScene s(kNow - 3600);
        // Set before the click, because the host answers during the request.
        s.host.codes = c.codes;
        s.doubler->onClick.invoke();
        s.frames(2);
        EXPECT_EQ(s.host.videos, 1) << c.what;
        // Collect after the video: a no-op once the doubled offer was taken.
        s.collect->onClick.invoke();
        // Where the video failed or was skipped, the offer was still pending and this click pays
        // it once.
        s.frames(2);
        EXPECT_DOUBLE_EQ(s.data.moneyAmountDouble - 100.0, c.gained) << c.what;
        // Nothing is left to take in any case, whichever way the offer was paid.
        EXPECT_DOUBLE_EQ(s.offline->pendingAmount(), 0.0) << c.what;
    }
}

TEST(OfflineEarnings, ClosingTheWindowCollectsTheSingleOffer) {
    OfflineScene s(kNow - 3600);
    ASSERT_TRUE(s.window->isOpen());
    // Closed directly, without either button, yet the player still receives the undoubled amount.
    s.window->Close();
    s.frames(30);
    EXPECT_DOUBLE_EQ(s.data.moneyAmountDouble, 100.0 + 10800.0);
    // A video result that comes after the window closed changes nothing.
    s.offline->OnVideoResult(Pelko::AdState::SUCC);
    // The offer is already spent, so even a success finds nothing to double or pay.
    EXPECT_DOUBLE_EQ(s.data.moneyAmountDouble, 100.0 + 10800.0);
}

TEST(OfflineEarnings, NoOfferOpensNoWindowAndStoresTheNewTime) {
    // The saved time lies 100 seconds ahead of the clock, as after the clock was set back.
    OfflineScene backwards(kNow + 100);
    EXPECT_FALSE(backwards.window->isOpen());
    EXPECT_DOUBLE_EQ(backwards.data.moneyAmountDouble, 100.0);
    // The time ahead is overwritten with the current one, so the next absence counts from now
    // instead of staying at zero until the clock catches up.
    EXPECT_DOUBLE_EQ(backwards.prefs.getDouble(frame::keys::lastSeenUtc), kNow);

    OfflineScene missing(std::nullopt);
    EXPECT_FALSE(missing.window->isOpen());
    EXPECT_DOUBLE_EQ(missing.data.moneyAmountDouble, 100.0);
    // A first start without a saved time pays nothing but writes one, which gives the next start
    // something to measure from.
    EXPECT_DOUBLE_EQ(missing.prefs.getDouble(frame::keys::lastSeenUtc), kNow);
}

}  // namespace
