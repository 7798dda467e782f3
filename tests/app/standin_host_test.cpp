#include "app/host/standin_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <sstream>
#include <thread>

#include "ads/sdk.h"
#include "engine/core/trace.h"
#include "engine/platform/headless.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {

using Pelko::AdState;

// Member order matters: services holds pointers to screen, input and host, and world is given a
// pointer to services. Being declared after them, world is destroyed before them.
struct HostWorld {
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::Services services;
    app::StandinHost host;
    engine::World world;
    std::vector<AdState> received;
    std::vector<std::thread::id> threads;

    explicit HostWorld(app::StandinHost::Mode mode) : host(mode) {
        services.screen = &screen;
        services.input = &input;
        services.nativeBridge = &host;
        world.setServices(&services);
        world.addSystem<engine::ui::UiSystem>(world);
    }
    // The callback captures this, so the HostWorld must outlive any answer still pending.
    void watchVideo() {
        Pelko::Sdk::showVideo([this](AdState s) {
            received.push_back(s);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Time is simulated at a fixed 1/60 s a step, so 60 frames count as one second however fast
    // the test runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input.beginFrame();
            world.step(1.0f / 60.0f);
        }
    }
};

TEST(StandinHost, HeadlessAnswersLandOnTheFrameAfterTheCall) {
    HostWorld w(app::StandinHost::Mode::Immediate);
    engine::Trace::get().openInMemory();
    w.frames(2);
    // However the host's thread is scheduled, the answers land on the same frame.
    for (int round = 0; round < 50; ++round) {
        w.received.clear();
        const int64_t callFrame = w.world.time().frameCount;
        w.watchVideo();
        w.frames(1);
        ASSERT_EQ(w.received, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::CLOSE}))
            << "round " << round;
        const auto& events = engine::Trace::get().events();
        // Guards the loop below: the size is unsigned, so subtracting 3 from a smaller one would
        // wrap round.
        ASSERT_GE(events.size(), 3u);
        for (size_t i = events.size() - 3; i < events.size(); ++i)
            EXPECT_EQ(events[i]["frame"], callFrame + 1);
    }
    // threads is not cleared between rounds, so this covers the answers of all 50: callbacks run
    // on the thread that steps the world.
    for (auto id : w.threads) EXPECT_EQ(id, std::this_thread::get_id());
    engine::Trace::get().close();
}

TEST(StandinHost, OtherMethodsAnswerNothingAndUnknownNamesFail) {
    HostWorld w(app::StandinHost::Mode::Immediate);
    bool called = false;
    Pelko::Sdk::showBanner([&](AdState) { called = true; });
    Pelko::Sdk::showInter([&](AdState) { called = true; });
    Pelko::Sdk::showMoreGame();
    Pelko::Sdk::showPrivacy();
    w.frames(3);
    EXPECT_FALSE(called);
    // Counted before the two direct callStatic calls below, so it covers just the four SDK calls
    // above.
    EXPECT_EQ(w.host.calls.size(), 4u);
    EXPECT_FALSE(w.host.callStatic("com.example.Other", "showVideo", std::vector<std::string>{}));
    EXPECT_FALSE(w.host.callStatic(app::StandinHost::kClassName, "noSuchMethod",
                                   std::vector<std::string>{}));
}

// Codes outside 0..4 from the host's own thread: each gets its console line and is otherwise
// ignored (no callback, no trace event), and the good codes around them still arrive in order.
TEST(StandinHost, CodesOutsideZeroToFourAreLoggedAndIgnored) {
    HostWorld w(app::StandinHost::Mode::Immediate);
    w.frames(1);
    engine::Trace::get().openInMemory();
    auto callback = Pelko::NativeCallback::create([&](AdState s) { w.received.push_back(s); });
    const std::vector<int> codes = {2, 5, -1, INT32_MAX, INT32_MIN, 1, 3};
    std::ostringstream console;
    // cout must get its own buffer back before console goes out of scope, so no ASSERT, which
    // could return early, stands between the swap and the restore.
    std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
    w.host.report(callback, codes);
    w.frames(1);
    std::cout.rdbuf(previous);
    EXPECT_EQ(w.received, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::CLOSE}));
    std::string expected;
    for (int code : codes) expected += ">>>>>>>>>>>>>>>>>>" + std::to_string(code) + "\n";
    EXPECT_EQ(console.str(), expected);
    std::vector<int> traced;
    for (const auto& e : engine::Trace::get().events())
        if (e["ev"] == "host") traced.push_back(e["code"]);
    // The good codes 2, 1 and 3 match SHOW, SUCC and CLOSE above; the other four leave only their
    // console lines.
    EXPECT_EQ(traced, (std::vector<int>{2, 1, 3}));
    engine::Trace::get().close();
}

struct OverlayTest : ::testing::Test {
    HostWorld w{app::StandinHost::Mode::Overlay};
    int gameClicks = 0;
    OverlayTest() {
        // A game button covering the middle of the screen.
        auto* canvas = w.world.createObject("Canvas");
        canvas->addComponent<engine::ui::Canvas>();
        auto* button = w.world.createObject("Button", canvas);
        button->addComponent<engine::ui::RectTransform>()->sizeDelta = {600, 1000};
        button->addComponent<engine::ui::Image>();
        button->addComponent<engine::ui::Button>()->onClick.addListener([this] { ++gameClicks; });
        w.frames(1);
    }
    // Press and release each get their own frame, so the world steps once with the pointer down
    // and once with it up.
    void tap(engine::Vec2 p) {
        w.input.setPointer(true, p);
        w.frames(1);
        w.input.setPointer(false, p);
        w.frames(1);
    }
};

TEST_F(OverlayTest, TheVideoPlaysAboutThreeSecondsOverTheGameThenRewards) {
    tap({360, 640});
    ASSERT_EQ(gameClicks, 1);
    w.watchVideo();
    ASSERT_NE(w.host.overlay(), nullptr);
    w.frames(1);
    EXPECT_EQ(w.received, std::vector<AdState>{AdState::SHOW});
    // Presses go to the overlay, not to the game underneath.
    tap({360, 640});
    EXPECT_EQ(gameClicks, 1);
    // 1 + 2 (the tap) + 150 = 153 frames, or 2.55 s: still playing. The next 40 make 193, about
    // 3.22 s, so the end must fall between the two.
    w.frames(150);
    EXPECT_EQ(w.received, std::vector<AdState>{AdState::SHOW});
    w.frames(40);
    EXPECT_EQ(w.received, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::CLOSE}));
    EXPECT_EQ(w.host.overlay(), nullptr);
    EXPECT_EQ(w.world.find("StandinHostVideo"), nullptr);
    tap({360, 640});
    EXPECT_EQ(gameClicks, 2);
}

TEST_F(OverlayTest, SkippingClosesWithoutTheReward) {
    w.watchVideo();
    // Half a second in, well before the video would end and reward by itself.
    w.frames(30);
    auto* skip = w.world.find("StandinHostVideo/Skip");
    ASSERT_NE(skip, nullptr);
    const auto r = skip->getComponent<engine::ui::RectTransform>()->canvasRect();
    tap({r.x + r.w / 2, r.y + r.h / 2});  // canvas and screen pixels agree at 720x1280
    w.frames(1);
    EXPECT_EQ(w.received, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE}));
    EXPECT_EQ(w.host.overlay(), nullptr);
    EXPECT_EQ(gameClicks, 0);
}

}  // namespace
