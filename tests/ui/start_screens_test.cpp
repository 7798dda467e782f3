// The main scene's loader (stages at exact frame counts, the splash panel's 2.5 s, the bar that
// keeps counting) and the start scene's held background load of "Main".
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "shell_test_world.h"
#include "ui/cd_panel.h"
#include "ui/splash_manager.h"
#include "ui/start_scene_loader.h"

namespace {

using engine::SceneObject;
using shelltest::ShellWorld;

struct LoaderScene : ShellWorld {
    frame::RD_IdleData data;
    ui::CD_Panel panel;
    ui::SplashManager* splash = nullptr;
    SceneObject* splashPanel = nullptr;
    engine::ui::LoadingBar* bar = nullptr;

    LoaderScene() {
        panel.gameName = "漂木岛";
        panel.gameLogo = "game_logo";
        scenes["Main"] = [this](engine::World& w) {
            SceneObject* root = w.createObject("SplashScreen");
            splashPanel = w.createObject("SplashPanel", root);
            splashPanel->setActive(false);
            SceneObject* barObject = w.createObject("Bar", root);
            barObject->addComponent<engine::ui::Image>();
            bar = barObject->addComponent<engine::ui::LoadingBar>();
            splash = root->addComponent<ui::SplashManager>();
            splash->data = &data;
            splash->panelData = &panel;
            splash->splashPanel = splashPanel;
            splash->gameLoadingBar = bar;
        };
    }
};

TEST(SplashLoader, StagesRaiseTheirFlagsOnTheirExactFramesAndAreTraced) {
    LoaderScene s;
    // Every flag starts raised: the loader clears all but the reward flag when it starts.
    s.data.loadIdleManager = s.data.loadReward = s.data.loadBoost = s.data.loadBuild =
        s.data.loadUpgrade = true;
    engine::Trace::get().openInMemory();
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    s.frames(1);
    const int64_t firstFrame = s.world.time().frameCount;
    EXPECT_FALSE(s.data.loadIdleManager);
    EXPECT_FALSE(s.data.loadBoost);
    EXPECT_FALSE(s.data.loadBuild);
    EXPECT_FALSE(s.data.loadUpgrade);
    EXPECT_TRUE(s.data.loadReward) << "the reward flag is not cleared";
    s.data.loadReward = false;

    struct Stage {
        int frame;
        bool frame::RD_IdleData::*flag;
    };
    const std::vector<Stage> stages = {{20, &frame::RD_IdleData::loadIdleManager},
                                       {40, &frame::RD_IdleData::loadReward},
                                       {60, &frame::RD_IdleData::loadBoost},
                                       {80, &frame::RD_IdleData::loadBuild},
                                       {100, &frame::RD_IdleData::loadUpgrade}};
    for (const Stage& stage : stages) {
        s.frames(stage.frame - 1 - int(s.splash->gameLoadValue));
        EXPECT_FALSE(s.data.*stage.flag) << "before frame " << stage.frame;
        s.frames(1);
        EXPECT_TRUE(s.data.*stage.flag) << "on frame " << stage.frame;
    }
    s.frames(50);
    EXPECT_FLOAT_EQ(s.splash->gameLoadValue, 150.0f) << "the count goes on past 100";
    EXPECT_FLOAT_EQ(s.bar->progress(), 1.0f);

    std::vector<std::pair<int, int64_t>> traced;
    for (const auto& e : engine::Trace::get().events())
        if (e["ev"] == "loader")
            traced.emplace_back(e["stage"].get<int>(), e["frame"].get<int64_t>());
    engine::Trace::get().close();
    ASSERT_EQ(traced.size(), stages.size());
    for (size_t i = 0; i < stages.size(); ++i) {
        EXPECT_EQ(traced[i].first, stages[i].frame);
        EXPECT_EQ(traced[i].second, firstFrame + stages[i].frame - 1);
    }
}

TEST(SplashLoader, TheBarFollowsTheCountAndTheSplashShowsForTwoAndAHalfSeconds) {
    LoaderScene s;
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    s.frames(1);
    EXPECT_TRUE(s.splashPanel->activeSelf());
    s.frames(49);
    EXPECT_FLOAT_EQ(s.bar->progress(), 0.5f);
    s.runUntil(2.45);
    EXPECT_TRUE(s.splashPanel->activeSelf());
    s.runUntil(2.55);
    EXPECT_FALSE(s.splashPanel->activeSelf());
}

// Frame counts and seconds are separate clocks: at half speed the panel stays twice as many
// frames, the stages do not move.
TEST(SplashLoader, SplashTimeIsGameTimeWhileStagesCountFrames) {
    LoaderScene s;
    s.world.setTimeScale(0.5f);
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    s.frames(20);
    EXPECT_TRUE(s.data.loadIdleManager);
    s.frames(260);  // 280 frames of 1/120 s of game time: 2.33 s
    EXPECT_TRUE(s.splashPanel->activeSelf());
    s.frames(40);  // 2.67 s
    EXPECT_FALSE(s.splashPanel->activeSelf());
}

TEST(SplashLoader, SetGameNameAndGameLogoShowsThePanelData) {
    LoaderScene s;
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    auto* name = s.splashPanel->addComponent<engine::ui::Text>();
    auto* logo = s.splashPanel->addComponent<engine::ui::Image>();
    s.splash->splashGameName = name;
    s.splash->splashGameLogo = logo;
    s.splash->SetGameNameAndGameLogo();
    EXPECT_EQ(name->text, "漂木岛");
    EXPECT_EQ(logo->sprite, "game_logo");
}

TEST(StartScreen, LoadsMainInTheBackgroundAndActivatesItAfterFiveSeconds) {
    ShellWorld s;
    s.scenes["Start"] = [](engine::World& w) {
        w.createObject("Loader")->addComponent<ui::SplaceScreen>();
    };
    s.scenes["Main"] = [](engine::World& w) { w.createObject("MainRoot"); };
    ASSERT_TRUE(s.world.loadSceneNow("Start"));
    auto* screen = s.world.find("Loader")->getComponent<ui::SplaceScreen>();
    s.frames(1);
    EXPECT_EQ(screen->loadOperation(), nullptr) << "the load starts after one frame";
    s.frames(1);
    ASSERT_NE(screen->loadOperation(), nullptr);
    EXPECT_FALSE(screen->loadOperation()->allowSceneActivation);
    EXPECT_EQ(s.world.activeSceneName(), "Start");
    // Held for 5 s from the request (the second frame).
    s.runUntil(5.0);
    EXPECT_EQ(s.world.activeSceneName(), "Start");
    EXPECT_FALSE(screen->loadOperation()->allowSceneActivation);
    s.frames(3);
    EXPECT_EQ(s.world.activeSceneName(), "Main");
    EXPECT_NE(s.world.find("MainRoot"), nullptr);
    EXPECT_EQ(s.world.find("Loader"), nullptr);
}

// A tap passes the title as soon as the main scene is ready behind it; a tap before that, or
// none, leaves the five-second hold as it is.
TEST(StartScreen, ATapPassesTheTitleOnceTheIslandIsReady) {
    for (const bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "a tap once ready" : "no tap");
        ShellWorld s;
        s.scenes["Start"] = [](engine::World& w) {
            w.createObject("Loader")->addComponent<ui::SplaceScreen>();
        };
        s.scenes["Main"] = [](engine::World& w) { w.createObject("MainRoot"); };
        ASSERT_TRUE(s.world.loadSceneNow("Start"));
        auto* screen = s.world.find("Loader")->getComponent<ui::SplaceScreen>();
        // A tap on the first frame, before the load has begun, does not count.
        s.input.pointerDown({360, 900});
        s.input.pointerUp({360, 900});
        s.frames(3);
        EXPECT_EQ(s.world.activeSceneName(), "Start");
        ASSERT_TRUE(screen->ready()) << "the island is prepared at once";
        EXPECT_FLOAT_EQ(screen->progress(), 1.0f) << "the bar shows it";
        s.runUntil(1.0);
        if (tap) {
            s.input.pointerDown({360, 900});
            s.input.pointerUp({360, 900});
        }
        s.frames(4);
        EXPECT_EQ(s.world.activeSceneName(), tap ? "Main" : "Start");
        if (!tap) {
            s.runUntil(5.2);
            EXPECT_EQ(s.world.activeSceneName(), "Main") << "the hold is the longest wait";
        }
    }
}

}  // namespace
