#include "app/host/standin_host.h"

#include <gtest/gtest.h>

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
    void watchVideo() {
        Pelko::Sdk::showVideo([this](AdState s) {
            received.push_back(s);
            threads.push_back(std::this_thread::get_id());
        });
    }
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
        ASSERT_GE(events.size(), 3u);
        for (size_t i = events.size() - 3; i < events.size(); ++i)
            EXPECT_EQ(events[i]["frame"], callFrame + 1);
    }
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
    EXPECT_EQ(w.host.calls.size(), 4u);
    EXPECT_FALSE(w.host.callStatic("com.example.Other", "showVideo", std::vector<std::string>{}));
    EXPECT_FALSE(w.host.callStatic(app::StandinHost::kClassName, "noSuchMethod",
                                   std::vector<std::string>{}));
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
