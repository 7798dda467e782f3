// The hub hand-over of GameController under the feature switches, and its scene operations.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/physics/physics.h"
#include "frame/frame_types.h"
#include "frame/game_controller.h"
#include "frame/game_preferences.h"
#include "frame/reference_manager.h"
#include "frame/saved_game.h"
#include "frame/time_manager.h"
#include "frame_test_world.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "idle/world_manager.h"
#include "ui/camera/camera_controller.h"
#include "ui/panel_controller.h"
#include "ui/settings_manager.h"
#include "ui/sfx_controller.h"
#include "ui/tutorial_manager.h"
#include "ui/vfx_controller.h"

namespace {

using namespace engine;
using frame::GamePreferences;
using frame::ReferenceManager;
namespace fs = std::filesystem;

// The hand-over order, and the switch that gates each entry (none for the always-wired ones).
struct Entry {
    // The same string that WireHub returns for a wired entry, so the lists can be compared
    // directly.
    const char* name;
    // A pointer to a bool member of GamePreferences, read as p.*gate; nullptr means that no switch
    // is asked.
    bool GamePreferences::*gate;
};
// Seventeen entries, seven of them without a gate. The order is part of what is tested, and
// holders() pairs its results with this table by index, so both must be changed together.
const std::vector<Entry> kOrder = {
    {"gameController", nullptr},
    {"panelController", nullptr},
    {"variables", nullptr},
    {"timeManager", nullptr},
    {"cameraController", nullptr},
    {"sfxController", &GamePreferences::SFX},
    {"vfxController", &GamePreferences::VFX},
    {"gameMechanic", nullptr},
    {"idleManager", nullptr},
    {"build", &GamePreferences::Build},
    {"upgrade", &GamePreferences::Upgrade},
    {"boostManager", &GamePreferences::Boost},
    {"rewardManager", &GamePreferences::Reward},
    {"settingsManager", &GamePreferences::Settings},
    {"statsManager", &GamePreferences::Stats},
    {"tutorialManager", &GamePreferences::Tutorial},
    {"worldManager", &GamePreferences::World},
};

// Filters the table without reordering it. With all switches off it gives the seven ungated names;
// with only SFX on it gives eight, with sfxController between cameraController and gameMechanic.
std::vector<std::string> expectedFor(const GamePreferences& p) {
    std::vector<std::string> out;
    for (const Entry& e : kOrder)
        if (!e.gate || p.*e.gate) out.emplace_back(e.name);
    return out;
}

// A "Managers" object with the hub and GameController, and one child object per manager, built
// in code the way a scene load builds it (all awoken, then all enabled).
struct HubScene {
    World world;
    // The scene's own copy of the switches. The controller keeps a pointer to it, so it has to be
    // a member and not the constructor's argument.
    GamePreferences prefs;
    ReferenceManager* hub = nullptr;
    frame::GameController* controller = nullptr;

    // Each manager gets its own child object under the root, and the new component is returned so
    // that it can be stored in the hub at once.
    template <class T>
    T* add(SceneObject* root, const char* name) {
        return world.createObject(name, root)->addComponent<T>();
    }

    // With leavePanelOut no PanelController is created and the hub's field stays unset, which
    // gives the case of a missing entry.
    explicit HubScene(const GamePreferences& switches, bool leavePanelOut = false)
        : prefs(switches) {
        // Between beginBuild and endBuild the components exist but have not been woken, so the
        // hub's fields can be filled in any order. Without this bracket the controller could start
        // wiring while later managers were still missing.
        world.beginBuild();
        SceneObject* root = world.createObject("Managers");
        hub = root->addComponent<ReferenceManager>();
        controller = root->addComponent<frame::GameController>();
        // Must be set before endBuild, because the hand-over that runs as the build ends reads the
        // switches through this pointer.
        controller->gamePreferences = &prefs;
        hub->gameController = controller;
        if (!leavePanelOut)
            hub->panelController = add<::ui::PanelController>(root, "PanelController");
        hub->variables = add<frame::Variables>(root, "Variables");
        hub->timeManager = add<frame::TimeManager>(root, "TimeManager");
        hub->cameraController = add<::ui::CameraController>(root, "CameraController");
        hub->sfxController = add<::ui::SFX_Controller>(root, "SFX");
        hub->vfxController = add<::ui::VFX_Controller>(root, "VFX");
        hub->gameMechanic = add<frame::GameMechanic>(root, "GameMechanic");
        hub->idleManager = add<idle::IdleManager>(root, "IdleManager");
        hub->build = add<idle::Build>(root, "Build");
        hub->upgrade = add<idle::Upgrade>(root, "Upgrade");
        hub->boostManager = add<idle::BoostManager>(root, "BoostManager");
        hub->rewardManager = add<idle::RewardManager>(root, "RewardManager");
        hub->settingsManager = add<::ui::SettingsManager>(root, "SettingsManager");
        hub->statsManager = add<idle::StatsManager>(root, "StatsManager");
        hub->tutorialManager = add<::ui::TutorialManager>(root, "TutorialManager");
        hub->worldManager = add<idle::WorldManager>(root, "WorldManager");
        // Wakes and enables the components, which triggers the hand-over. Tests can therefore call
        // holders() straight after construction, without calling WireHub.
        world.endBuild();
    }

    /// The entries whose manager holds the hub, in the order of the table.
    std::vector<std::string> holders() const {
        const ReferenceManager* h = hub;
        // An unset hub entry counts as not holding the hub, so the check never follows a null
        // reference. A manager linked to some other hub would not count either.
        auto holds = [h](const auto& ref) { return ref && ref->referenceManager.get() == h; };
        // One result per entry of kOrder, in the same order. The loop below is bounded by
        // kOrder.size(), so an entry added to the table needs its line here too, or the loop reads
        // past the end of this array.
        const bool held[] = {
            holds(h->gameController),  holds(h->panelController),  holds(h->variables),
            holds(h->timeManager),     holds(h->cameraController), holds(h->sfxController),
            holds(h->vfxController),   holds(h->gameMechanic),     holds(h->idleManager),
            holds(h->build),           holds(h->upgrade),          holds(h->boostManager),
            holds(h->rewardManager),   holds(h->settingsManager),  holds(h->statsManager),
            holds(h->tutorialManager), holds(h->worldManager),
        };
        std::vector<std::string> out;
        for (size_t i = 0; i < kOrder.size(); ++i)
            if (held[i]) out.emplace_back(kOrder[i].name);
        return out;
    }
};

// Twenty switches, of which ten gate an entry in kOrder. The other ten, such as Rating, Ads and
// Vibration, are listed to show that turning them on wires nothing extra.
bool GamePreferences::*const kSwitches[] = {
    &GamePreferences::Build,
    &GamePreferences::Upgrade,
    &GamePreferences::Boost,
    &GamePreferences::Rating,
    &GamePreferences::Reward,
    &GamePreferences::Settings,
    &GamePreferences::Ads,
    &GamePreferences::Stats,
    &GamePreferences::Tutorial,
    &GamePreferences::Welcome,
    &GamePreferences::World,
    &GamePreferences::SFX,
    &GamePreferences::VFX,
    &GamePreferences::Vibration,
    &GamePreferences::CameraFollowActivate,
    &GamePreferences::LevelControllerActivate,
    &GamePreferences::PanelElements,
    &GamePreferences::CoinActivate,
    &GamePreferences::LevelBonusActivate,
    &GamePreferences::EmojiActivate,
};

TEST(HubWiring, EverySwitchOffWiresOnlyTheSevenCoreManagersInOrder) {
    // Relies on a default-made GamePreferences having its switches off.
    HubScene scene{GamePreferences{}};
    const std::vector<std::string> core = {"gameController", "panelController",  "variables",
                                           "timeManager",    "cameraController", "gameMechanic",
                                           "idleManager"};
    EXPECT_EQ(scene.holders(), core);
    // The managers already hold the hub from the build, yet the call returns the full list again:
    // it reports what it wires in this call, not what has changed.
    EXPECT_EQ(scene.controller->WireHub(), core);
}

TEST(HubWiring, EverySwitchOnWiresAllSeventeenInOrder) {
    GamePreferences on;
    // Sets each switch through its member pointer, including those that gate nothing; the result
    // must still be exactly the seventeen entries of the table.
    for (auto s : kSwitches) on.*s = true;
    HubScene scene{on};
    std::vector<std::string> all;
    for (const Entry& e : kOrder) all.emplace_back(e.name);
    EXPECT_EQ(scene.holders(), all);
    EXPECT_EQ(scene.controller->WireHub(), all);
}

// Turns on one switch at a time in a new scene. A gating switch such as Build must give eight
// names, the seven core ones and its own, and a switch outside the table just the seven. A gate
// tied to the wrong manager would pass the all-on and all-off tests but fail here.
TEST(HubWiring, EachSwitchAloneGatesExactlyItsOwnManager) {
    for (auto s : kSwitches) {
        GamePreferences one;
        one.*s = true;
        HubScene scene{one};
        const auto expected = expectedFor(one);
        EXPECT_EQ(scene.holders(), expected);
        EXPECT_EQ(scene.controller->WireHub(), expected);
    }
}

TEST(HubWiring, SwitchedOffManagersStayEnabledAndReEnablingWiresAgain) {
    HubScene scene{GamePreferences{}};
    // A switch that is off only withholds the hub from the manager. The object stays active and
    // its component enabled.
    EXPECT_TRUE(scene.hub->build->isActiveAndEnabled());
    EXPECT_TRUE(scene.hub->build->object()->activeSelf());

    // Clears one link by hand, so that the check after the toggle can pass only if enabling the
    // controller runs the hand-over again.
    scene.hub->idleManager->referenceManager.reset();
    scene.controller->setEnabled(false);
    scene.controller->setEnabled(true);
    EXPECT_EQ(scene.hub->idleManager->referenceManager.get(), scene.hub);
}

TEST(HubWiring, AnUnsetEntryIsReportedAndSkipped) {
    // Must exist before the scene, since the message is logged while the constructor finishes the
    // build.
    LogCapture log;
    HubScene scene{GamePreferences{}, /*leavePanelOut=*/true};
    EXPECT_TRUE(log.contains("panelController is not set"));
    // Variables comes right after the missing panel in the order and idleManager is the last core
    // entry, so both together show that the hand-over goes on past the gap.
    EXPECT_EQ(scene.hub->variables->referenceManager.get(), scene.hub);
    EXPECT_EQ(scene.hub->idleManager->referenceManager.get(), scene.hub);
}

TEST(HubWiring, NoSwitchAssetCountsAsAllOff) {
    LogCapture log;
    HubScene scene{GamePreferences{}};
    // Cleared only after the build, so the first hand-over had its switches and the explicit call
    // below is the one that meets a null pointer. It must still wire the seven ungated managers.
    scene.controller->gamePreferences = nullptr;
    EXPECT_EQ(scene.controller->WireHub(), expectedFor(GamePreferences{}));
    EXPECT_TRUE(log.contains("no GamePreferences"));
}

// --- the scene operations, bound from content ------------------------------------------------

// A component whose event content binds to GameController's operations.
class OpTrigger : public Component {
  public:
    // Registered as a field, so a list of calls in the scene's JSON is turned into bound
    // operations on it.
    Event OnFire;
};

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Takes the whole path of an event: JSON is loaded and checked, the calls are bound to
// GameController's operations, and one invoke runs them.
TEST(GameControllerOps, BoundOperationsRotateDestroyAndSwitchBoxVolumes) {
    registerEngineTypes();
    frame::registerTypes();
    Registry::get().component<OpTrigger>("FrameTestOpTrigger").field("OnFire", &OpTrigger::OnFire);

    frametest::TempDir dir;
    writeFile(dir.path / "scenes.json", R"({"scenes": ["Ops"]})");
    // Each call names a target object, a component on it and an operation. An argument can name an
    // object ("Keep") or a component on one ("Door#BoxCollider"). "Keep" carries a different tag
    // from the crates, so it must survive the destroy call.
    writeFile(dir.path / "scenes" / "Ops.json", R"({"objects": [
      {"name": "Managers", "components": [{"type": "ReferenceManager"}, {"type": "GameController"}]},
      {"name": "Crate A", "tag": "LevelObject"},
      {"name": "Crate B", "tag": "LevelObject"},
      {"name": "Keep", "tag": "Untagged"},
      {"name": "Door", "components": [{"type": "BoxCollider"}]},
      {"name": "Button", "components": [{"type": "FrameTestOpTrigger", "OnFire": [
        {"target": "Managers", "component": "GameController", "op": "SetObjectRotation",
         "arg": {"obj": "Keep", "rotation": [0, 90, 0]}},
        {"target": "Managers", "component": "GameController", "op": "DestroyObjectsWithTag", "arg": "LevelObject"},
        {"target": "Managers", "component": "GameController", "op": "ColliderTrigger",
         "arg": {"boxCollider": "Door#BoxCollider", "value": true}},
        {"target": "Managers", "component": "GameController", "op": "ColliderEnabled",
         "arg": {"boxCollider": "Door#BoxCollider", "value": false}}
      ]}]}
    ]})");
    ContentLibrary content;
    std::vector<std::string> problems;
    // The message guards against an empty list, because calling front() on an empty vector is
    // undefined.
    ASSERT_TRUE(content.load(dir.path, problems)) << (problems.empty() ? "" : problems.front());
    // Run as a step of its own after the load, so that a bad reference in the content stops the
    // test here and not in the middle of the event.
    ASSERT_TRUE(content.validateAll(problems)) << (problems.empty() ? "" : problems.front());

    World world;
    Services services;
    world.setServices(&services);
    content.attachTo(world);
    ASSERT_TRUE(world.loadSceneNow("Ops"));
    world.find("Button")->getComponent<OpTrigger>()->OnFire.invoke();
    // One frame passes before the checks, so that a destroy which takes effect only at the end of
    // a frame is seen as well.
    world.step(frametest::kFrame);

    EXPECT_EQ(world.find("Crate A"), nullptr);
    EXPECT_EQ(world.find("Crate B"), nullptr);
    SceneObject* keep = world.find("Keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_NEAR(keep->eulerAngles().y, 90.0f, 1e-3f);
    auto* door = world.find("Door")->getComponent<BoxCollider>();
    // The two collider calls pass opposite values, true for the trigger and false for enabled, so
    // an operation that set the wrong property would be noticed.
    EXPECT_TRUE(door->isTrigger);
    EXPECT_FALSE(door->enabled());
}

TEST(GameControllerOps, ArgumentsNamingMissingThingsAreReportedAtLoad) {
    registerEngineTypes();
    frame::registerTypes();
    Registry::get().component<OpTrigger>("FrameTestOpTrigger").field("OnFire", &OpTrigger::OnFire);
    frametest::TempDir dir;
    writeFile(dir.path / "scenes.json", R"({"scenes": ["Bad"]})");
    // The target, component and operation are all valid here; only the object named inside the
    // argument does not exist. The problem must therefore come from checking the argument.
    writeFile(dir.path / "scenes" / "Bad.json", R"({"objects": [
      {"name": "Managers", "components": [{"type": "GameController"}]},
      {"name": "Button", "components": [{"type": "FrameTestOpTrigger", "OnFire": [
        {"target": "Managers", "component": "GameController", "op": "ColliderTrigger",
         "arg": {"boxCollider": "Nowhere#BoxCollider", "value": true}}]}]}
    ]})");
    ContentLibrary content;
    std::vector<std::string> problems;
    // If load fails, validateAll is skipped. The test accepts the problem from either step, as
    // long as it is found before a scene runs.
    const bool ok = content.load(dir.path, problems) && content.validateAll(problems);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("Nowhere"), std::string::npos) << problems.front();
}

TEST(GameControllerOps, NullArgumentsAreIgnoredWithAWarning) {
    World world;
    auto* controller = world.createObject("Managers")->addComponent<frame::GameController>();
    // Starts after the controller is created, so the count covers just the three calls below, one
    // warning each.
    LogCapture log;
    controller->SetObjectRotation(nullptr, Vec3{});
    controller->ColliderTrigger(nullptr, true);
    controller->ColliderEnabled(nullptr, false);
    EXPECT_EQ(log.count(LogLevel::Warning), 3);
}

TEST(GameControllerOps, ReloadSceneRebuildsTheActiveScene) {
    frametest::TempDir dir;
    frametest::Launch run(dir.path / "save.json");
    int builds = 0;
    // The scene is a function here, run again for each load, so the counter tells how often the
    // scene was built.
    run.scenes["Level"] = [&builds](World& w) {
        ++builds;
        SceneObject* root = w.createObject("Managers");
        root->addComponent<ReferenceManager>();
        root->addComponent<frame::GameController>();
    };
    ASSERT_TRUE(run.world.loadSceneNow("Level"));
    // Valid only until the reload replaces the scene's objects, so it is not used after the frame
    // below; the test looks the object up again by name.
    SceneObject* before = run.world.find("Managers");
    before->getComponent<frame::GameController>()->ReloadScene();
    // Gives the requested reload a frame to happen. The expected 2 is the first load plus this
    // one.
    run.frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(run.world.activeSceneName(), "Level");
    ASSERT_NE(run.world.find("Managers"), nullptr);
    EXPECT_EQ(run.world.sceneLoadCount(), 2);
}

}  // namespace
