// Boosts: the countdown in game seconds, its labels and the multiplier. Random rewards: the timer,
// the buttons, the reward window and the restore of pending rewards.
#include <gtest/gtest.h>

#include "extras_test_world.h"
#include "idle/boost_manager.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "ui/splash_manager.h"
#include "ui/window_manager.h"

namespace {

using namespace extrastest;
using idle::BoostManager;
using idle::RewardManager;

// The boost label: minutes and seconds of what is left, rounded up, never below 0:00 (a saved
// countdown can come back already past its end).
TEST(BoostFormat, MinutesAndSecondsLeftNeverNegative) {
    struct Case {
        float time;
        const char* text;
    };
    const Case cases[] = {
        {60.0f, "1:00"}, {59.2f, "1:00"},   {75.25f, "1:16"},   {5.0f, "0:05"},     {0.2f, "0:01"},
        {0.0f, "0:00"},  {-0.027f, "0:00"}, {-58.642f, "0:00"}, {3600.5f, "60:01"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoostManager::FormatTime(c.time), c.text) << c.time;
}

struct BoostScene : IdleWorld {
    BoostManager* manager = nullptr;
    engine::ui::Text* time = nullptr;
    engine::ui::Text* amount = nullptr;

    explicit BoostScene(float length) {
        boost.boostLength = length;
        idle.gameSpeed = 1.0f;
        time = label("Time");
        time->text = "authored";
        amount = label("Amount");
        manager = object("BoostManager")->addComponent<BoostManager>();
        manager->data = &idle;
        manager->boostData = &boost;
        manager->boostTimeText = time;
        manager->currentBoostAmount = amount;
        for (int32_t factor : {2, 5}) {
            const std::string name = "Use" + std::to_string(factor);
            engine::ui::Button* use = button(name.c_str());
            manager->offers.push_back({factor, use, label("Label", use->object())});
        }
        begin();
    }
    const idle::BoostOffer& offer(size_t i) const { return manager->offers.at(i); }
};

TEST(Boost, MultipliesUntilTheCountdownRunsOutThenFallsBackToOne) {
    TraceCapture trace;
    BoostScene s(0.5f);
    EXPECT_EQ(s.amount->text, "x1");  // the start shows the current multiplier
    EXPECT_EQ(s.time->text, "未加速");
    s.manager->freeFactor = 3;

    s.manager->BoostGame(3);
    EXPECT_TRUE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 3.0f);
    EXPECT_EQ(s.amount->text, "x3");
    ASSERT_EQ(trace.named("boost").size(), 1u);
    EXPECT_EQ(trace.named("boost")[0]["factor"], 3);

    // Before the loader raised loadBoost nothing counts down.
    s.frames(20);
    EXPECT_FLOAT_EQ(s.boost.boostTime, 0.5f);
    EXPECT_EQ(s.time->text, "0:01");

    s.idle.loadBoost = true;
    s.frames(1);
    EXPECT_EQ(s.time->text, "0:01");  // the value before this frame's step
    EXPECT_FLOAT_EQ(s.boost.boostTime, 0.5f - kFrame);

    // 0.5 game seconds: 30 frames of 1/60 s, and the frame that finds the time run out.
    s.frames(28);
    EXPECT_TRUE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 3.0f);
    s.frames(4);
    EXPECT_FALSE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 1.0f);
    EXPECT_EQ(s.amount->text, "x1");
    EXPECT_FLOAT_EQ(s.boost.boostTime, 0.5f);  // ready for the next boost
    EXPECT_EQ(s.time->text, "未加速");
}

// The countdown takes each frame's scaled time: a boost lasts its length in game seconds at any
// frame rate, and longer in real time while the game runs slowed down.
TEST(Boost, LastsItsLengthInGameSecondsAtAnyFrameRate) {
    struct Case {
        float framesPerSecond;
        float timeScale;
    };
    const Case cases[] = {{10, 1}, {60, 1}, {144, 1}, {60, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framesPerSecond << " fps, scale " << c.timeScale);
        BoostScene s(3.0f);
        s.idle.loadBoost = true;
        s.world.setTimeScale(c.timeScale);
        s.manager->BoostGame(2);
        const float frame = 1.0f / c.framesPerSecond;
        const double started = s.world.time().time;
        auto gameSeconds = [&] { return s.world.time().time - started; };
        while (gameSeconds() < 2.9) s.world.step(frame);
        EXPECT_TRUE(s.boost.isBoostActive) << "ended after " << gameSeconds() << " s";
        while (s.boost.isBoostActive && gameSeconds() < 10.0) s.world.step(frame);
        EXPECT_FALSE(s.boost.isBoostActive);
        EXPECT_LE(gameSeconds(), 3.0 + 2.0 * frame * c.timeScale + 1e-3);
        EXPECT_FLOAT_EQ(s.idle.gameSpeed, 1.0f);
    }
}

// x2 is free; x5 costs a video and only a watched one starts it; a boost that runs shows on its
// button and no press restarts it.
TEST(Boost, TheHigherFactorNeedsAWatchedVideoAndARunningBoostIsNotRestarted) {
    TraceCapture trace;
    BoostScene s(30.0f);
    s.idle.loadBoost = true;
    EXPECT_EQ(s.offer(0).label->text, "使用");
    EXPECT_EQ(s.offer(1).label->text, "看视频");

    s.manager->BoostGame(5);  // no host here: the video is asked for, nothing starts
    EXPECT_FALSE(s.boost.isBoostActive);
    EXPECT_TRUE(s.manager->videoPending());
    s.manager->BoostGame(2);  // nor does a free one while the video is on
    EXPECT_FALSE(s.boost.isBoostActive);
    s.manager->OnVideoResult(5, false);  // skipped or failed
    EXPECT_FALSE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 1.0f);
    EXPECT_EQ(trace.named("boost_video").size(), 1u);

    s.manager->BoostGame(5);
    s.manager->OnVideoResult(5, true);
    EXPECT_TRUE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 5.0f);
    EXPECT_EQ(s.offer(1).label->text, "加速中");
    EXPECT_FALSE(s.offer(0).button->interactable);
    EXPECT_FALSE(s.offer(1).button->interactable);
    s.frames(1);
    EXPECT_EQ(s.time->text, "0:30");

    s.frames(600);  // ten seconds in, every press leaves the boost as it runs
    const float left = s.boost.boostTime;
    s.manager->BoostGame(2);
    s.manager->BoostGame(5);
    s.manager->OnVideoResult(2, true);  // a late answer starts nothing over a running boost
    EXPECT_FLOAT_EQ(s.boost.boostTime, left);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 5.0f);
    EXPECT_EQ(trace.named("boost").size(), 1u);

    s.frames(1300);  // over: the buttons are offered again
    EXPECT_FALSE(s.boost.isBoostActive);
    EXPECT_TRUE(s.offer(0).button->interactable);
    EXPECT_EQ(s.offer(1).label->text, "看视频");
    s.manager->BoostGame(2);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 2.0f);
}

// A boost saved with its countdown already past its end (a restart at the wrong moment) shows
// 0:00, never a negative time, and ends.
TEST(Boost, AResumedCountdownPastItsEndShowsZeroAndEnds) {
    BoostScene s(60.0f);
    s.boost.isBoostActive = true;
    s.boost.boostTime = -0.027f;
    s.idle.gameSpeed = 2.0f;
    s.manager->start();
    EXPECT_EQ(s.time->text, "0:00");
    s.idle.loadBoost = true;
    s.frames(1);
    EXPECT_FALSE(s.boost.isBoostActive);
    EXPECT_FLOAT_EQ(s.idle.gameSpeed, 1.0f);
    EXPECT_EQ(s.time->text, "未加速");
}

struct RewardScene : IdleWorld {
    RewardManager* manager = nullptr;
    engine::ui::Window* rewardWindow = nullptr;
    engine::ui::Text* amount = nullptr;
    engine::SceneObject* row = nullptr;
    engine::SceneObject* collect = nullptr;

    /// `reloaded`: the level scene loaded again within a launch: the records keep what the
    /// earlier scene left (loaded flags up, the timer where it was) and the start screen
    /// loader counts its frames anew.
    explicit RewardScene(int32_t pending = 0, bool reloaded = false, float timer = 0.0f) {
        rewards.rewardStopTime = 1.0f;
        rewards.maxRewardAmount = 3;
        rewards.randomRewardAmount = pending;
        rewards.rewardTime = timer;
        if (reloaded) {
            load();
            object("Loader")->addComponent<ui::SplashManager>()->data = &idle;
        }
        row = object("RewardButtons");
        object("WindowManager")->addComponent<ui::WindowManager>()->rewardButtonsContainer = row;
        object("IdleManager")->addComponent<idle::IdleManager>()->data = &idle;
        rewardWindow = window("RewardWindow");
        amount = label("Amount", rewardWindow->object());
        collect = object("Collect", rewardWindow->object());
        manager = object("RewardManager")->addComponent<RewardManager>();
        manager->data = &idle;
        manager->rewardData = &rewards;
        manager->rewardText = amount;
        manager->rewardButtonPrefab = templates.get("RewardButton");
        manager->rewardWindow = rewardWindow;
        manager->collectButton = collect;
        begin();
    }
    engine::ui::Button* buttonOf(size_t i) {
        return manager->RewardButtons.at(i)->getComponentInChildren<engine::ui::Button>(true);
    }
    void load() {
        idle.gameLoaded = true;
        idle.loadReward = true;
    }
};

TEST(RewardTimer, TheFirstRewardComesOnThe101stCountedTickAndStopsAtTheMaximum) {
    TraceCapture trace;
    RewardScene s;
    s.frames(300);  // not loaded: the timer does not run
    EXPECT_FLOAT_EQ(s.rewards.rewardTime, 0.0f);

    s.load();
    s.frames(100);  // 0.01 added 100 times in single precision stays just below 1.0
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
    EXPECT_LT(s.rewards.rewardTime, 1.0f);
    s.frames(1);
    EXPECT_EQ(s.rewards.randomRewardAmount, 1);
    ASSERT_EQ(s.manager->RewardButtons.size(), 1u);
    EXPECT_EQ(s.manager->RewardButtons[0]->parent(), s.row);
    EXPECT_EQ(s.manager->RewardItems, std::vector<int32_t>{RewardManager::kRewardValue});
    EXPECT_EQ(trace.named("reward_added").size(), 1u);

    s.frames(400);  // at the maximum of 3 the timer stands at 0 and adds nothing
    EXPECT_EQ(s.rewards.randomRewardAmount, 3);
    EXPECT_EQ(s.manager->RewardButtons.size(), 3u);
    EXPECT_FLOAT_EQ(s.rewards.rewardTime, 0.0f);
    EXPECT_EQ(trace.named("reward_added").size(), 3u);

    s.idle.loadReward = false;  // either flag stops it
    s.rewards.randomRewardAmount = 0;
    s.frames(200);
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
}

TEST(Rewards, AnyButtonOpensTheNewestAndCollectingPaysItAndRemovesItsButton) {
    TraceCapture trace;
    RewardScene s(2);
    s.load();
    s.manager->Initialize();
    ASSERT_EQ(s.manager->RewardButtons.size(), 2u);
    engine::SceneObject* first = s.manager->RewardButtons[0];

    s.buttonOf(0)->click();  // the first button shows the second (newest) reward
    EXPECT_EQ(s.manager->currentRewardNo, 1);
    EXPECT_EQ(s.amount->text, "$5000");
    EXPECT_TRUE(s.rewardWindow->isOpen());

    s.manager->CollectRewardButton();
    EXPECT_EQ(s.rewards.randomRewardAmount, 1);
    EXPECT_EQ(s.manager->RewardItems.size(), 1u);
    ASSERT_EQ(s.manager->RewardButtons.size(), 1u);
    EXPECT_EQ(s.manager->RewardButtons[0].get(), first);
    EXPECT_FALSE(s.rewardWindow->isOpen());
    const auto collected = trace.named("reward_collected");
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]["amount"], 5000);
    s.frames(1);
    EXPECT_EQ(s.world.find("RewardButtons/RewardButton"), first);  // the second is gone
    EXPECT_EQ(s.row->children().size(), 1u);
}

// The HUD's reward button: the window opens on the newest pending reward and its collect button
// pays that one; with none pending it says so and offers no collect button.
TEST(Rewards, TheHudButtonOpensARewardToCollectAndNoCollectWithNonePending) {
    TraceCapture trace;
    RewardScene s(2);
    s.load();
    s.manager->Initialize();
    ui::WindowManager* windows = ui::WindowManager::instance.get();
    ASSERT_NE(windows, nullptr);
    const double before = s.idle.moneyAmountDouble;

    for (int32_t left : {1, 0}) {
        windows->OpenRandomRewardWindow();
        EXPECT_TRUE(s.rewardWindow->isOpen());
        EXPECT_EQ(s.amount->text, "$5000");
        EXPECT_TRUE(s.collect->activeSelf());
        s.manager->CollectRewardButton();
        EXPECT_EQ(s.rewards.randomRewardAmount, left);
        EXPECT_FALSE(s.rewardWindow->isOpen());
        s.frames(1);
    }
    EXPECT_DOUBLE_EQ(s.idle.moneyAmountDouble, before + 10000.0);
    EXPECT_EQ(trace.named("reward_collected").size(), 2u);

    windows->OpenRandomRewardWindow();  // nothing pending
    EXPECT_TRUE(s.rewardWindow->isOpen());
    EXPECT_EQ(s.amount->text, "暂无奖励");
    EXPECT_FALSE(s.collect->activeSelf());
    s.manager->CollectRewardButton();
    EXPECT_DOUBLE_EQ(s.idle.moneyAmountDouble, before + 10000.0);
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
}

TEST(Rewards, CollectWithoutAPendingRewardOnShowDoesNothing) {
    TraceCapture trace;
    RewardScene s;
    s.load();
    // Nothing pending: the window opened by other means.
    s.rewardWindow->Open();
    s.frames(1);
    s.manager->CollectRewardButton();
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
    EXPECT_TRUE(trace.named("reward_collected").empty());

    // One pending, shown, then the window closed by its close control and opened again by
    // other means: the collect button pays nothing.
    s.rewardWindow->Close();
    s.rewards.randomRewardAmount = 1;
    s.manager->RewardButtonsLoad();
    s.buttonOf(0)->click();
    s.frames(1);
    s.rewardWindow->Close();
    s.frames(1);
    s.rewardWindow->Open();
    s.manager->CollectRewardButton();
    EXPECT_EQ(s.rewards.randomRewardAmount, 1);
    EXPECT_EQ(s.manager->RewardButtons.size(), 1u);

    // Shown through the button: paid once; a second press finds nothing on show.
    s.buttonOf(0)->click();
    s.manager->CollectRewardButton();
    s.manager->CollectRewardButton();
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
    EXPECT_EQ(trace.named("reward_collected").size(), 1u);
    // A reward that is not pending is never shown.
    s.manager->CheckReward(0);
    s.manager->CheckReward(-1);
    EXPECT_FALSE(s.manager->rewardShown());
}

TEST(Rewards, AButtonOpensARewardThatExistsWhenTheCountRunsAhead) {
    RewardScene s(1);
    s.load();
    s.manager->Initialize();
    s.rewards.randomRewardAmount = 4;  // the count was raised behind the manager's back
    s.buttonOf(0)->click();
    EXPECT_TRUE(s.manager->rewardShown());
    EXPECT_EQ(s.manager->currentRewardNo, 0);
    s.manager->CollectRewardButton();
    EXPECT_TRUE(s.manager->RewardItems.empty());
    EXPECT_TRUE(s.manager->RewardButtons.empty());
}

// A level reload while the timer runs: the timer (whose flags the earlier scene left up) adds a
// reward on the first frame, before the loader's 40th frame restores the buttons. Each reward
// gets one button, and collecting them all ends at 0 pending, never below.
TEST(Rewards, AReloadWhileTheTimerRunsCountsEachRewardOnce) {
    TraceCapture trace;
    RewardScene s(1, /*reloaded=*/true, /*timer=*/0.995f);
    EXPECT_EQ(s.rewards.randomRewardAmount, 2) << "the timer ran on the first frame";
    EXPECT_EQ(s.manager->RewardButtons.size(), 1u);
    s.frames(45);  // past the loader's reward stage
    ASSERT_EQ(s.manager->RewardButtons.size(), 2u);
    EXPECT_EQ(s.manager->RewardItems.size(), 2u);
    EXPECT_EQ(s.row->children().size(), 2u);

    for (int pending = 2; pending > 0; --pending) {
        s.buttonOf(0)->click();
        s.manager->CollectRewardButton();
        s.frames(1);
        EXPECT_EQ(s.rewards.randomRewardAmount, pending - 1);
        EXPECT_EQ(s.manager->RewardButtons.size(), size_t(pending - 1));
        EXPECT_EQ(s.row->children().size(), size_t(pending - 1));
    }
    s.rewardWindow->Open();
    s.manager->CheckReward(0);
    s.manager->CollectRewardButton();
    EXPECT_EQ(s.rewards.randomRewardAmount, 0);
    EXPECT_EQ(trace.named("reward_collected").size(), 2u);

    // A loader stage run twice, or a count saved negative, adds no button either.
    s.manager->Initialize();
    EXPECT_TRUE(s.manager->RewardButtons.empty());
    RewardScene broken(-1);
    broken.load();
    broken.manager->Initialize();
    EXPECT_EQ(broken.rewards.randomRewardAmount, 0);
    EXPECT_TRUE(broken.manager->RewardButtons.empty());
}

TEST(Rewards, RestoredCountComesBackAsButtonsOnlyOnceTheLoaderRaisedTheFlag) {
    RewardScene s(2);
    s.manager->Initialize();  // loadReward still false
    EXPECT_TRUE(s.manager->RewardButtons.empty());
    s.load();
    s.manager->Initialize();
    EXPECT_EQ(s.rewards.randomRewardAmount, 2);  // the count is unchanged
    EXPECT_EQ(s.manager->RewardItems, (std::vector<int32_t>{5000, 5000}));
    EXPECT_EQ(s.row->children().size(), 2u);
}

}  // namespace
