// The main scene's loader (stages at exact counts of 1/60 game second, the splash panel's 2.5 s,
// the bar that keeps counting) and the start scene's held background load of "Main".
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

// The constructor only registers the scene and leaves the load to the test, which can first raise
// flags, open the trace or change the time scale. The loader works on `data` and `panel` through
// pointers, so a test reads the results straight from these members.
struct LoaderScene : ShellWorld {
    frame::RD_IdleData data;
    ui::CD_Panel panel;
    ui::SplashManager* splash = nullptr;
    SceneObject* splashPanel = nullptr;
    engine::ui::LoadingBar* bar = nullptr;

    LoaderScene() {
        // A name outside ASCII, so the panel data test also shows that its UTF-8 text arrives
        // unchanged.
        panel.gameName = "漂木岛";
        panel.gameLogo = "game_logo";
        scenes["Main"] = [this](engine::World& w) {
            SceneObject* root = w.createObject("SplashScreen");
            splashPanel = w.createObject("SplashPanel", root);
            // Built hidden, so a panel seen active after the first frame was shown by the loader.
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
    // The trace is shared by the whole process. It is opened before the load to catch the first
    // stage, and closed again once the events have been copied.
    engine::Trace::get().openInMemory();
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    s.frames(1);
    // This frame brings the count to 1, which is why the frame sums below subtract one.
    const int64_t firstFrame = s.world.time().frameCount;
    EXPECT_FALSE(s.data.loadIdleManager);
    EXPECT_FALSE(s.data.loadBoost);
    EXPECT_FALSE(s.data.loadBuild);
    EXPECT_FALSE(s.data.loadUpgrade);
    EXPECT_TRUE(s.data.loadReward) << "the reward flag is not cleared";
    // Lowered by hand, since the loader leaves it up; otherwise the check just before count 40
    // would fail.
    s.data.loadReward = false;

    struct Stage {
        int frame;
        // A pointer to member lets one loop check five different flags.
        bool frame::RD_IdleData::*flag;
    };
    const std::vector<Stage> stages = {{20, &frame::RD_IdleData::loadIdleManager},
                                       {40, &frame::RD_IdleData::loadReward},
                                       {60, &frame::RD_IdleData::loadBoost},
                                       {80, &frame::RD_IdleData::loadBuild},
                                       {100, &frame::RD_IdleData::loadUpgrade}};
    for (const Stage& stage : stages) {
        // Stops one count short of the stage. For stage 20 the count is 1, so 18 frames bring it
        // to 19; for stage 40 it is 20, so 19 frames bring it to 39.
        s.frames(stage.frame - 1 - int(s.splash->gameLoadValue));
        EXPECT_FALSE(s.data.*stage.flag) << "before frame " << stage.frame;
        s.frames(1);
        EXPECT_TRUE(s.data.*stage.flag) << "on frame " << stage.frame;
    }
    s.frames(50);
    EXPECT_FLOAT_EQ(s.splash->gameLoadValue, 150.0f) << "the count goes on past 100";
    // The bar stays full at 1 although the count has reached 150.
    EXPECT_FLOAT_EQ(s.bar->progress(), 1.0f);

    std::vector<std::pair<int, int64_t>> traced;
    for (const auto& e : engine::Trace::get().events())
        if (e["ev"] == "loader")
            traced.emplace_back(e["stage"].get<int>(), e["frame"].get<int64_t>());
    engine::Trace::get().close();
    ASSERT_EQ(traced.size(), stages.size());
    for (size_t i = 0; i < stages.size(); ++i) {
        EXPECT_EQ(traced[i].first, stages[i].frame);
        // Stage 20 belongs 19 frames after the first one, and stage 100 belongs 99 after it.
        EXPECT_EQ(traced[i].second, firstFrame + stages[i].frame - 1);
    }
}

TEST(SplashLoader, TheBarFollowsTheCountAndTheSplashShowsForTwoAndAHalfSeconds) {
    LoaderScene s;
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    s.frames(1);
    EXPECT_TRUE(s.splashPanel->activeSelf());
    // Fifty frames in all make a count of 50, half of the 100 that fills the bar.
    s.frames(49);
    EXPECT_FLOAT_EQ(s.bar->progress(), 0.5f);
    // The two times lie 0.05 s, or three frames, on either side of 2.5 s, so a frame of rounding
    // does not matter.
    s.runUntil(2.45);
    EXPECT_TRUE(s.splashPanel->activeSelf());
    s.runUntil(2.55);
    EXPECT_FALSE(s.splashPanel->activeSelf());
}

// The count runs on game time: at half speed the stages and the panel take twice as many frames
// of 1/60 s.
TEST(SplashLoader, StagesAndSplashCountGameTime) {
    LoaderScene s;
    // Set before the load so that the very first frame already counts half.
    s.world.setTimeScale(0.5f);
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    // 39 half counts make 19.5, just short of the first stage.
    s.frames(39);
    EXPECT_FALSE(s.data.loadIdleManager);
    s.frames(1);  // 40 frames of 1/120 s of game time: count 20
    EXPECT_TRUE(s.data.loadIdleManager);
    s.frames(240);  // 280 frames of 1/120 s of game time: 2.33 s
    // By now 280 frames have taken 4.67 s of unscaled time, so a panel timed by that clock would
    // already be gone.
    EXPECT_TRUE(s.splashPanel->activeSelf());
    s.frames(40);  // 2.67 s
    EXPECT_FALSE(s.splashPanel->activeSelf());
}

// A slow display passes several counts a frame and still runs every stage once, in order, at
// the game time a 60-frame second gives it.
TEST(SplashLoader, EveryStageRunsOnceAtItsGameTimeAtAnyFrameRate) {
    // These frames are worth 3, about 8.6 and about 0.42 counts, so the count both jumps past
    // stage values and creeps up to them in fractions.
    for (const float frame : {1.0f / 20.0f, 1.0f / 7.0f, 1.0f / 144.0f}) {
        SCOPED_TRACE(frame);
        LoaderScene s;
        engine::Trace::get().openInMemory();
        ASSERT_TRUE(s.world.loadSceneNow("Main"));
        const double loaded = s.world.time().time;
        std::vector<std::pair<int, double>> raised;  // stage, game seconds since the load
        bool idle = false, reward = false, boost = false, build = false, research = false;
        // Two seconds are 120 counts, enough to pass the last stage at 100, which is due at 1.67
        // s.
        while (s.world.time().time - loaded < 2.0) {
            // frames() has a fixed step of 1/60 s, so this loop does the same two calls with its
            // own frame length.
            s.input.beginFrame();
            s.world.step(frame);
            const double at = s.world.time().time - loaded;
            // Records a flag only when it goes from down to up. A flag that dropped and rose again
            // would add a second entry and break the size check below.
            auto note = [&](bool now, bool& was, int stage) {
                if (now && !was) raised.emplace_back(stage, at);
                was = now;
            };
            note(s.data.loadIdleManager, idle, 20);
            // The loader does not clear this flag, so it may be up from the start; the count
            // condition keeps such a value from being noted before stage 40.
            note(s.data.loadReward && s.splash->gameLoadValue >= 40.0f, reward, 40);
            note(s.data.loadBoost, boost, 60);
            note(s.data.loadBuild, build, 80);
            note(s.data.loadUpgrade, research, 100);
        }
        int traced = 0;
        for (const auto& e : engine::Trace::get().events()) {
            if (e["ev"] != "loader") continue;
            // The expected stage grows with each event (20, 40, 60 and so on), so a repeated,
            // skipped or misplaced stage fails here.
            EXPECT_EQ(e["stage"].get<int>(), 20 * ++traced);
        }
        engine::Trace::get().close();
        EXPECT_EQ(traced, 5);
        ASSERT_EQ(raised.size(), 5u);
        for (const auto& [stage, at] : raised) {
            SCOPED_TRACE(stage);
            // A stage shows at the end of the frame that crosses its time, so it may be late by
            // less than one frame. At 1/7 s, stage 20 is due at 0.333 s and seen at 0.429 s,
            // within the limit of 0.476 s. The 1e-6 absorbs rounding.
            EXPECT_GE(at + 1e-6, stage / 60.0);
            EXPECT_LT(at, stage / 60.0 + frame + 1e-6);
        }
        // The loop may overrun two seconds by up to one frame, worth about 8.6 counts at 1/7 s;
        // one more count is allowed for rounding.
        EXPECT_NEAR(s.splash->gameLoadValue, 120.0f, frame * 60.0f + 1.0f);
    }
}

TEST(SplashLoader, SetGameNameAndGameLogoShowsThePanelData) {
    LoaderScene s;
    ASSERT_TRUE(s.world.loadSceneNow("Main"));
    auto* name = s.splashPanel->addComponent<engine::ui::Text>();
    auto* logo = s.splashPanel->addComponent<engine::ui::Image>();
    s.splash->splashGameName = name;
    s.splash->splashGameLogo = logo;
    // No frame is stepped after the fields are assigned, so the texts and sprite must be set
    // within this call.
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
    // Belongs to the start scene, so it must not be used once "Main" has replaced that scene.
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
    // The request came at about 0.033 s, so the hold ends near 5.033 s; three frames past 5.0 s
    // reach 5.05 s.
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
        // Fatal on failure, because the later tap means something only if the main scene is
        // already waiting.
        ASSERT_TRUE(screen->ready()) << "the island is prepared at once";
        EXPECT_FLOAT_EQ(screen->progress(), 1.0f) << "the bar shows it";
        // One second is far from the end of the hold, so a change of scene in the next frames can
        // come only from the tap.
        s.runUntil(1.0);
        if (tap) {
            s.input.pointerDown({360, 900});
            s.input.pointerUp({360, 900});
        }
        s.frames(4);
        EXPECT_EQ(s.world.activeSceneName(), tap ? "Main" : "Start");
        if (!tap) {
            // The hold ends near 5.033 s, which leaves about ten frames for the scene to change.
            s.runUntil(5.2);
            EXPECT_EQ(s.world.activeSceneName(), "Main") << "the hold is the longest wait";
        }
    }
}

}  // namespace
