// The single-instance pattern and its three variants.
#include <gtest/gtest.h>

#include "ads/ads_controller.h"
#include "frame/time_manager.h"
#include "frame_test_world.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "levels/game_manager.h"
#include "ui/audio_manager.h"
#include "ui/sfx_controller.h"
#include "ui/tutorial_line_manager.h"

namespace {

using namespace engine;

// Instance() takes no world, yet its fallback object lands in the world made here. One root after
// two calls shows that the second call found the first object and created nothing.
TEST(SingleInstance, InstanceCreatesTheFallbackObjectOnceAndReturnsItAgain) {
    World world;
    idle::Build* first = idle::Build::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object()->name(), "Build");
    EXPECT_EQ(idle::Build::Instance(), first);
    EXPECT_EQ(world.roots().size(), 1u);
    // The fallback names differ from the class name for the two effect controllers.
    EXPECT_EQ(::ui::SFX_Controller::Instance()->object()->name(), "SFX");
    EXPECT_EQ(frame::TimeManager::Instance()->object()->name(), "TimeManager");
}

// The published handle must not outlive its object: once the object is gone it tests false, and
// the next Instance() falls back to creating one instead of returning a dangling pointer.
TEST(SingleInstance, APublishedManagerWhoseObjectIsGoneCountsAsNone) {
    World world;
    SceneObject* authored = world.createObject("Authored Build");
    auto* build = authored->addComponent<idle::Build>();
    EXPECT_EQ(idle::Build::Instance(), build);  // published when enabled, nothing created
    world.destroy(authored);
    // The step completes the requested destruction before the handle is tested.
    world.step(frametest::kFrame);
    EXPECT_FALSE(idle::Build::instance);
    idle::Build* fresh = idle::Build::Instance();
    ASSERT_NE(fresh, nullptr);
    // The name tells the new fallback object from the destroyed "Authored Build".
    EXPECT_EQ(fresh->object()->name(), "Build");
}

// In this variant every enabling publishes, so the manager enabled last wins: first B, then A once
// it has been switched off and on.
TEST(SingleInstance, ALaterEnabledManagerReplacesTheEarlierOne) {
    World world;
    auto* first = world.createObject("A")->addComponent<idle::IdleManager>();
    auto* second = world.createObject("B")->addComponent<idle::IdleManager>();
    EXPECT_EQ(idle::IdleManager::Instance(), second);
    // Enabling the first again publishes it again.
    first->setEnabled(false);
    first->setEnabled(true);
    EXPECT_EQ(idle::IdleManager::instance.get(), first);
}

// The opposite rule: the first one created keeps the place. A later one is neither published nor
// destroyed, so B stays in the world as an ordinary object.
TEST(SingleInstance, TheFirstCreatedGameManagerAndGuideLineStayPublished) {
    World world;
    auto* first = world.createObject("A")->addComponent<levels::GameManager>();
    auto* second = world.createObject("B")->addComponent<levels::GameManager>();
    EXPECT_EQ(levels::GameManager::instance.get(), first);
    EXPECT_FALSE(second->destroyed());
    EXPECT_NE(world.find("B"), nullptr);

    auto* line = world.createObject("C")->addComponent<::ui::TutorialLineManager>();
    world.createObject("D")->addComponent<::ui::TutorialLineManager>();
    EXPECT_EQ(::ui::TutorialLineManager::_instance.get(), line);
}

// Here the first manager persists across scene loads and a later copy removes itself. The reload
// builds a second pair under a new "Managers", and both must be gone again after two frames.
TEST(SingleInstance, ScenePersistentDuplicatesRemoveThemselvesAndTheFirstSurvivesReloads) {
    frametest::TempDir dir;
    frametest::Launch run(dir.path / "save.json");
    run.scenes["Level"] = [](World& w) {
        SceneObject* managers = w.createObject("Managers");
        w.createObject("AdsController", managers)->addComponent<ads::AdsController>();
        w.createObject("AudioManager", managers)->addComponent<::ui::AudioManager>();
    };
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    ads::AdsController* ads = ads::AdsController::_instance.get();
    ::ui::AudioManager* audio = ::ui::AudioManager::Instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(ads->object()->persistent());

    run.world.loadScene("Level");
    run.frames(2);  // the load, then the newcomers' own removal at the end of the next frame
    EXPECT_EQ(ads::AdsController::_instance.get(), ads);
    EXPECT_EQ(::ui::AudioManager::Instance(), audio);
    int adsObjects = 0, audioObjects = 0;
    // Counts over all roots, because the survivors need not sit under the reloaded scene's
    // "Managers". Comparing the pointers alone would miss a duplicate that is still alive but
    // unpublished.
    for (SceneObject* root : run.world.roots()) {
        std::vector<ads::AdsController*> a;
        std::vector<::ui::AudioManager*> m;
        root->getComponentsInChildren(a, true);
        root->getComponentsInChildren(m, true);
        adsObjects += int(a.size());
        audioObjects += int(m.size());
    }
    EXPECT_EQ(adsObjects, 1);
    EXPECT_EQ(audioObjects, 1);
}

// Callers have to cope with null here: without an authored manager the accessor returns nullptr
// and leaves the world empty, unlike Instance() of Build.
TEST(SingleInstance, AudioManagerAccessorNeverCreates) {
    World world;
    EXPECT_EQ(::ui::AudioManager::Instance(), nullptr);
    EXPECT_TRUE(world.roots().empty());
}

}  // namespace
