// Variables: the first-run and later-run paths, the save format, and saving when the game is
// left without a quit notice.
#include "frame/saved_game.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/scene/scene_object.h"
#include "frame/frame_types.h"
#include "frame/idle_data.h"
#include "frame_test_world.h"
#include "ui/tutorial_manager.h"

namespace {

using namespace engine;
using frametest::Launch;
namespace fs = std::filesystem;

// The authored records; every launch starts from a fresh copy.
struct Records {
    // These stand in for state that outlives a scene: the scene builder hands out pointers to
    // them, so a reloaded level sees the values the previous one left.
    frame::RD_IdleData data;
    frame::RewardData reward;
    frame::BoostData boost;
    // The values differ from what a missing key reads as: a balance of 5 or a multiplier of 1.5
    // after loading shows the record was left alone, while 0 shows the store was read.
    Records() {
        data.gameSpeed = 1.5f;
        data.moneyAmountDouble = 5.0;
        data.farmWorth = 5.0;
        data.WorldLevel = 0;
        reward.randomRewardAmount = 1;
        reward.maxRewardAmount = 3;
    }
};

// The level scene: Variables and the tutorial panel (panel and investor authored hidden).
void addLevel(Launch& run, Records& records, bool tutorialFirst) {
    // The records are captured by reference and used at each load, so they must outlive the
    // launch. The tests declare Records before Launch for that reason, since locals are destroyed
    // in reverse order.
    run.scenes["Level"] = [&records, tutorialFirst](World& w) {
        SceneObject* managers = w.createObject("Managers");
        SceneObject* panel = w.createObject("TutorialPanel");
        SceneObject* investor = w.createObject("Investor");
        // Both start hidden on each build of the scene, so one that is visible later was switched
        // on by a component during this load.
        panel->setActive(false);
        investor->setActive(false);
        auto addTutorial = [&] {
            auto* t =
                w.createObject("TutorialManager", managers)->addComponent<ui::TutorialManager>();
            t->tutorialParent = panel;
            t->investorObj = investor;
        };
        // Creation order stands for start order here. The tutorial must decide about the panel
        // correctly whether or not Variables has already marked the game as played.
        if (tutorialFirst) addTutorial();
        auto* v = w.createObject("Variables", managers)->addComponent<frame::Variables>();
        v->data = &records.data;
        v->rewardData = &records.reward;
        v->boostData = &records.boost;
        if (!tutorialFirst) addTutorial();
    };
    // A scene without Variables: switching to it unloads the level and leaves nothing that could
    // save again afterwards.
    run.scenes["Other"] = [](World& w) { w.createObject("Empty"); };
}

// The name must exist in the loaded scene, as the result of the lookup is used unchecked. It reads
// the object's own flag, not that of its parents.
bool shown(Launch& run, const char* name) {
    return run.world.find(name)->activeSelf();
}

class SavedGame : public testing::Test {
  protected:
    // Googletest builds a new fixture for each test, so launches within one test share this folder
    // and its save file, and separate tests do not.
    frametest::TempDir dir;
    fs::path saveFile() const { return dir.path / "driftwood-save.json"; }
    /// The store as a later launch would read it from disk.
    engine::PreferenceStore onDisk() const {
        // A second store is opened on the file instead of asking the running one, so a value that
        // was set but never flushed cannot satisfy an expectation.
        engine::PreferenceStore p;
        p.open(saveFile());
        return p;
    }
};

TEST_F(SavedGame, RoundTripNarrowsTheBalanceTo32Bits) {
    {
        // The block ends the first launch completely before the file is read and a second launch
        // opens it.
        Records records;
        Launch run(saveFile());
        addLevel(run, records, false);
        ASSERT_TRUE(run.world.loadSceneNow("Level"));
        run.frames(2);
        EXPECT_EQ(run.prefs.getInt("HasPlayed"), 1);
        EXPECT_TRUE(records.data.gameLoaded);
        EXPECT_EQ(records.data.moneyAmountDouble, 5.0);  // first run: authored values stay
        // A float has 24 significant bits, so this value lies halfway between 16777216 and
        // 16777218 and rounds to the even neighbour, 16777216. It is the smallest positive whole
        // number that shows the narrowing.
        records.data.moneyAmountDouble = 16777217.0;     // 2^24 + 1
        records.data.farmWorth = 1234.56789;
        records.data.WorldLevel = 2;
        records.reward.randomRewardAmount = 3;
        // The boost must be active with time left, or the next launch would load the factor 2 as 1
        // and the round trip could not be checked.
        records.data.gameSpeed = 2.0f;  // a boost runs, with 42.5 s left
        records.boost.isBoostActive = true;
        records.boost.boostTime = 42.5f;
        run.quit();
        EXPECT_EQ(records.data.moneyAmountFloat, 16777216.0f);
    }
    const auto stored = onDisk();
    EXPECT_EQ(stored.getInt("HasPlayed"), 1);
    EXPECT_EQ(stored.getInt("worldLevel"), 2);
    EXPECT_EQ(stored.getFloat("money"), 16777216.0f);
    // The comparison is exact, so the file has to keep enough digits to give back the very same
    // float.
    EXPECT_EQ(stored.getFloat("farmValue"), 1234.56789f);
    EXPECT_EQ(stored.getInt("randomRewardCount"), 3);
    EXPECT_EQ(stored.getFloat("gameSpeed"), 2.0f);
    EXPECT_EQ(stored.getFloat("boostTime"), 42.5f);

    // New records hold the authored values again, 5 for the balance and 1.5 for the multiplier, so
    // what is expected below can only have come from the file.
    Records records;
    Launch run(saveFile());
    addLevel(run, records, false);
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    run.frames(1);
    EXPECT_EQ(records.data.moneyAmountDouble, 16777216.0);
    // Widening a float to double is exact, but the digits lost at the save stay lost: the result
    // equals the float nearest to 1234.56789, not the double that was set.
    EXPECT_EQ(records.data.farmWorth, double(1234.56789f));
    EXPECT_EQ(records.data.WorldLevel, 2);
    EXPECT_EQ(records.reward.randomRewardAmount, 3);
    EXPECT_EQ(records.data.gameSpeed, 2.0f);
    EXPECT_TRUE(records.boost.isBoostActive);  // the boost goes on with the time it had left
    EXPECT_EQ(records.boost.boostTime, 42.5f);
    EXPECT_FALSE(records.data.gameLoaded);  // a later run leaves it to the build catalogue
}

// The multiplier comes back only with the boost that set it: a factor above 1 without a running
// boost's remaining time (a save from before the boost was saved, or one whose boost had ended)
// loads as 1, and a boost that ran at the save resumes, whatever its factor.
TEST_F(SavedGame, AMultiplierAbove1ComesBackOnlyWithItsRunningBoost) {
    struct Case {
        float gameSpeed;
        float boostTime;  // negative: the key is absent
        float loadedSpeed;
        bool running;
    };
    // The fourth row guards against a rule based on the factor alone: 0 is kept because 20 seconds
    // were left. In the second row a stored time of 0 means the boost had ended, so 2 becomes 1,
    // just as with no key.
    const Case cases[] = {
        {2.0f, -1.0f, 1.0f, false}, {2.0f, 0.0f, 1.0f, false},  {2.0f, 30.0f, 2.0f, true},
        {0.0f, 20.0f, 0.0f, true},  {1.0f, -1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "gameSpeed " << c.gameSpeed << ", boostTime " << c.boostTime);
        // All cases use one file. Without the removal a boostTime of 20 from the fourth case would
        // still be there in the fifth, which needs the key to be absent.
        fs::remove(saveFile());
        {
            engine::PreferenceStore earlier;
            earlier.open(saveFile());
            // This key selects the later-run path. Without it the launch would count as the first
            // and keep the authored values.
            earlier.setInt("HasPlayed", 1);
            earlier.setFloat("gameSpeed", c.gameSpeed);
            if (c.boostTime >= 0.0f) earlier.setFloat("boostTime", c.boostTime);
            earlier.save();
        }
        Records records;
        records.boost.isBoostActive = true;  // whatever the record says, the save decides
        Launch run(saveFile());
        addLevel(run, records, false);
        ASSERT_TRUE(run.world.loadSceneNow("Level"));
        run.frames(1);
        EXPECT_EQ(records.data.gameSpeed, c.loadedSpeed);
        EXPECT_EQ(records.boost.isBoostActive, c.running);
        if (c.running) {
            EXPECT_EQ(records.boost.boostTime, c.boostTime);
        }
        run.quit();
        // The fallback of -1 tells a missing key from a stored 0: after quitting, the key must
        // exist even when no boost ran. A running boost keeps its exact time, as nothing in this
        // scene counts it down.
        EXPECT_EQ(onDisk().getFloat("boostTime", -1.0f), c.running ? c.boostTime : 0.0f);
    }
}

TEST_F(SavedGame, PauseAndSceneUnloadSaveAndFlushTheStore) {
    Records records;
    Launch run(saveFile());
    addLevel(run, records, false);
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    run.frames(1);

    // The new balance is only in the record at this point; the pause has to copy it to the store
    // and also write the file.
    records.data.moneyAmountDouble = 50.0;
    run.world.applicationPause(true);
    EXPECT_EQ(onDisk().getFloat("money"), 50.0f);
    EXPECT_FALSE(run.prefs.dirty());

    records.data.moneyAmountDouble = 60.0;
    run.world.applicationPause(false);  // coming back saves nothing
    EXPECT_EQ(onDisk().getFloat("money"), 50.0f);

    records.data.moneyAmountDouble = 70.0;
    // No boost is active, yet the factor 3 is expected on disk. The save writes the factor as it
    // is, and the rule that drops it is applied on loading.
    records.data.gameSpeed = 3.0f;
    // No quit follows, so the values read below must have been written when the level was
    // unloaded.
    run.world.loadScene("Other");
    run.frames(1);
    const auto stored = onDisk();
    EXPECT_EQ(stored.getFloat("money"), 70.0f);
    EXPECT_EQ(stored.getFloat("gameSpeed"), 3.0f);
    EXPECT_EQ(stored.getInt("HasPlayed"), 1);
}

TEST_F(SavedGame, AMissingGameSpeedKeepsTheAuthoredMultiplier) {
    {
        engine::PreferenceStore earlier;  // a run that ended without the quit notice
        earlier.open(saveFile());
        earlier.setInt("HasPlayed", 1);
        earlier.save();
    }
    Records records;
    Launch run(saveFile());
    addLevel(run, records, false);
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    run.frames(1);
    // An absent key is not a stored factor above 1: the authored 1.5 survives without a boost,
    // whereas a stored 2 without a boost loads as 1.
    EXPECT_EQ(records.data.gameSpeed, 1.5f);
    // The other missing keys read as the table's defaults.
    EXPECT_EQ(records.data.moneyAmountDouble, 0.0);
    EXPECT_EQ(records.data.farmWorth, 0.0);
    EXPECT_EQ(records.reward.randomRewardAmount, 0);
}

// Either start order of Variables and the tutorial panel.
class FirstRunAcrossLaunches : public SavedGame, public testing::WithParamInterface<bool> {};

TEST_P(FirstRunAcrossLaunches, PanelOnceAndNoRollBackOnReload) {
    const bool tutorialFirst = GetParam();
    {
        Records records;
        Launch run(saveFile());
        addLevel(run, records, tutorialFirst);
        ASSERT_TRUE(run.world.loadSceneNow("Level"));
        run.frames(1);
        // On a first run the panel opens and the investor stays hidden; once HasPlayed is set the
        // two swap roles.
        EXPECT_TRUE(shown(run, "TutorialPanel"));
        EXPECT_FALSE(shown(run, "Investor"));
        EXPECT_TRUE(records.data.gameLoaded);
        EXPECT_EQ(records.data.moneyAmountDouble, 5.0);

        records.data.moneyAmountDouble = 100.0;  // earned, then the level is won and reloads
        // The reload happens within one launch and with the same records. Restoring the authored 5
        // or an older saved balance here would take away what was earned.
        run.world.loadScene("Level");
        run.frames(2);
        EXPECT_FALSE(shown(run, "TutorialPanel"));
        EXPECT_TRUE(shown(run, "Investor"));
        EXPECT_EQ(records.data.moneyAmountDouble, 100.0);
        // The flag was set by the first load and the record is shared, so the reload must leave it
        // standing. The new launch below starts from a record where it is false.
        EXPECT_TRUE(records.data.gameLoaded);
        records.data.moneyAmountDouble = 250.0;
        run.quit();
    }
    Records records;
    Launch run(saveFile());
    addLevel(run, records, tutorialFirst);
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    run.frames(1);
    EXPECT_FALSE(shown(run, "TutorialPanel"));
    EXPECT_TRUE(shown(run, "Investor"));
    EXPECT_EQ(records.data.moneyAmountDouble, 250.0);
    EXPECT_FALSE(records.data.gameLoaded);
}

INSTANTIATE_TEST_SUITE_P(StartOrder, FirstRunAcrossLaunches, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             // Googletest puts this name into the test's full name, so it must be
                             // unique and made of letters, digits or underscores.
                             return i.param ? "TutorialStartsFirst" : "VariablesStartsFirst";
                         });

TEST_F(SavedGame, WithoutARecordNothingIsRestoredOrSaved) {
    Launch run(saveFile());
    run.scenes["Bare"] = [](World& w) {
        w.createObject("Variables")->addComponent<frame::Variables>();
    };
    // The capture has to exist before the scene loads, or the message logged while Variables
    // starts would be missed.
    LogCapture log;
    ASSERT_TRUE(run.world.loadSceneNow("Bare"));
    run.frames(1);
    EXPECT_TRUE(log.contains("no RD_IdleData"));
    run.quit();
    const auto stored = onDisk();
    EXPECT_EQ(stored.getInt("HasPlayed"), 1);
    // HasPlayed is still stored, but no balance: writing a 0 without a record behind it would look
    // like a real save to the next launch.
    EXPECT_FALSE(stored.hasKey("money"));
}

TEST_F(SavedGame, TheRunReportCarriesTheBalanceAndTheSavedIdleKeys) {
    frame::registerTypes();
    Records records;
    Launch run(saveFile());
    addLevel(run, records, false);
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    run.frames(1);
    records.data.moneyAmountDouble = 12.345;
    run.quit();

    nlohmann::json report;
    RunReport::get().fillJson(report, run.world);
    // The balance is compared as a double and the saved key as a float, because only the stored
    // value went through the narrowing. The summary rounds to two decimals, so 12.345 appears as
    // 12.35.
    EXPECT_DOUBLE_EQ(report["balance"].get<double>(), 12.345);
    ASSERT_TRUE(report["save_keys"].is_object());
    EXPECT_EQ(report["save_keys"]["HasPlayed"], 1);
    EXPECT_FLOAT_EQ(report["save_keys"]["money"].get<float>(), 12.345f);
    EXPECT_EQ(report["save_keys"]["gameSpeed"].get<float>(), 1.5f);
    EXPECT_NE(RunReport::get().summary(run.world).find("balance=12.35"), std::string::npos);
}

}  // namespace
