/*
 * Enters the game's own enumerations, assets, argument records and components into the engine
 * registry under text names. registerTypes is the single way in: it runs its steps once per
 * process and passes the same registry to the local helpers. The enumerations go first, and the
 * records that serve as operation arguments stand ahead of the components whose operations take
 * them. Registered names are plain strings, so a C++ rename does not carry over to them.
 */
#include "frame/frame_types.h"

#include "engine/content/registry.h"
#include "engine/physics/physics.h"
#include "frame/game_controller.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "frame/saved_game.h"
#include "frame/time_manager.h"
#include "frame/utility.h"
#include "frame/variables.h"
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

namespace frame {

namespace {

// Each label is paired with its number by hand. Labels need not follow one style, as
// "woodWithoutBark" beside "Plank" shows, and must be matched letter for letter.
void registerEnums(engine::Registry& r) {
    r.enumeration<ResourceType>("ResourceType", {{"Type0", 0},
                                                 {"Type1", 1},
                                                 {"Type2", 2},
                                                 {"Type3", 3},
                                                 {"Type4", 4},
                                                 {"woodWithoutBark", 5},
                                                 {"Plank", 6}});
    // These numbers repeat the values written out in the GameStatus enum, for example Reloading as
    // 5. A status added or renumbered there has to be changed here too.
    r.enumeration<GameStatus>(
        "GameStatus",
        {{"Menu", 0}, {"Game", 1}, {"Success", 2}, {"Fail", 3}, {"Bonus", 4}, {"Reloading", 5}});
    // The enum is nested in Utility, but its registered name is the bare "Axis".
    r.enumeration<Utility::Axis>("Axis", {{"X", 0}, {"Y", 1}, {"Z", 2}});
}

void registerAssets(engine::Registry& r) {
    // All twenty switches start as false, so one that no content sets leaves its feature off.
    // GameController::WireHub reads ten of them: Build, Upgrade, Boost, Reward, Settings, Stats,
    // Tutorial, World, SFX and VFX.
    r.asset<GamePreferences>("GamePreferences")
        .field("Build", &GamePreferences::Build)
        .field("Upgrade", &GamePreferences::Upgrade)
        .field("Boost", &GamePreferences::Boost)
        .field("Rating", &GamePreferences::Rating)
        .field("Reward", &GamePreferences::Reward)
        .field("Settings", &GamePreferences::Settings)
        .field("Ads", &GamePreferences::Ads)
        .field("Stats", &GamePreferences::Stats)
        .field("Tutorial", &GamePreferences::Tutorial)
        .field("Welcome", &GamePreferences::Welcome)
        .field("World", &GamePreferences::World)
        .field("SFX", &GamePreferences::SFX)
        .field("VFX", &GamePreferences::VFX)
        .field("Vibration", &GamePreferences::Vibration)
        .field("CameraFollowActivate", &GamePreferences::CameraFollowActivate)
        .field("LevelControllerActivate", &GamePreferences::LevelControllerActivate)
        .field("PanelElements", &GamePreferences::PanelElements)
        .field("CoinActivate", &GamePreferences::CoinActivate)
        .field("LevelBonusActivate", &GamePreferences::LevelBonusActivate)
        .field("EmojiActivate", &GamePreferences::EmojiActivate);
    // Some names, such as "SFX" and "BuildWindow", stand for template pointers here, null until
    // set. "SFX" and "VFX" also occur in GamePreferences, where they are bool switches.
    r.asset<Prefabs>("Prefabs")
        .field("Canvas", &Prefabs::Canvas)
        .field("TutorialWindow", &Prefabs::TutorialWindow)
        .field("StatsWindow", &Prefabs::StatsWindow)
        .field("SettingsWindow", &Prefabs::SettingsWindow)
        .field("BoostWindow", &Prefabs::BoostWindow)
        .field("WorldWindow", &Prefabs::WorldWindow)
        .field("BuildWindow", &Prefabs::BuildWindow)
        .field("UpgradeWindow", &Prefabs::UpgradeWindow)
        .field("CoreGame", &Prefabs::CoreGame)
        .field("SFX", &Prefabs::SFX)
        .field("VFX", &Prefabs::VFX)
        .field("RewardManager", &Prefabs::RewardManager);
    // The ledger member is not in this list, so these bindings do not expose it. The balance
    // appears in two widths: moneyAmountDouble keeps whole numbers exact far beyond the reach of
    // moneyAmountFloat, where 16777217 already becomes 16777216. Fields left unset keep the class
    // defaults, such as 0.5 for moneyPerSecond and 1 for each Upgrade level.
    r.asset<RD_IdleData>("RD_IdleData")
        .field("gameSpeed", &RD_IdleData::gameSpeed)
        .field("gameLoaded", &RD_IdleData::gameLoaded)
        .field("loadIdleManager", &RD_IdleData::loadIdleManager)
        .field("loadBuild", &RD_IdleData::loadBuild)
        .field("loadUpgrade", &RD_IdleData::loadUpgrade)
        .field("loadBoost", &RD_IdleData::loadBoost)
        .field("loadReward", &RD_IdleData::loadReward)
        .field("moneyPerSecond", &RD_IdleData::moneyPerSecond)
        .field("moneyAmountDouble", &RD_IdleData::moneyAmountDouble)
        .field("farmWorth", &RD_IdleData::farmWorth)
        .field("moneyAmountFloat", &RD_IdleData::moneyAmountFloat)
        .field("WorldLevel", &RD_IdleData::WorldLevel)
        .field("Upgrade1", &RD_IdleData::Upgrade1)
        .field("Upgrade2", &RD_IdleData::Upgrade2)
        .field("Upgrade3", &RD_IdleData::Upgrade3)
        .field("Upgrade4", &RD_IdleData::Upgrade4);
    // rewardAmount is a double that starts at 10000, while the counts beside it are 32-bit
    // integers starting at 0.
    r.asset<RewardData>("RewardData")
        .field("randomReward", &RewardData::randomReward)
        .field("rewardTime", &RewardData::rewardTime)
        .field("rewardStopTime", &RewardData::rewardStopTime)
        .field("randomRewardAmount", &RewardData::randomRewardAmount)
        .field("maxRewardAmount", &RewardData::maxRewardAmount)
        .field("currentRewardID", &RewardData::currentRewardID)
        .field("rewardAmount", &RewardData::rewardAmount);
    r.asset<BoostData>("BoostData")
        .field("isBoostActive", &BoostData::isBoostActive)
        .field("boostTime", &BoostData::boostTime)
        .field("boostLength", &BoostData::boostLength)
        .field("boostAmount", &BoostData::boostAmount);
}

// Registers the argument records first, then the components. A method becomes callable by name
// only through op(); WireHub has no such line, since onEnable runs it.
void registerComponents(engine::Registry& r) {
    // The three records each pack two values into one, because the operations that use them are
    // bound to methods with a single parameter. ObjectRotation serves SetObjectRotation,
    // ColliderSwitch serves both collider operations and TimeChange serves SetTime.
    r.record<ObjectRotation>("ObjectRotation")
        .field("obj", &ObjectRotation::obj)
        .field("rotation", &ObjectRotation::rotation);
    r.record<ColliderSwitch>("ColliderSwitch")
        .field("boxCollider", &ColliderSwitch::boxCollider)
        .field("value", &ColliderSwitch::value);
    r.record<TimeChange>("TimeChange")
        .field("delayValue", &TimeChange::delayValue)
        .field("timeValue", &TimeChange::timeValue);

    // These seventeen names match the entry names that GameController::WireHub passes on, in the
    // same order, but the two lists are written separately. A new manager needs a field here to be
    // assignable by name and a line in WireHub to receive the hub.
    r.component<ReferenceManager>("ReferenceManager")
        .field("gameController", &ReferenceManager::gameController)
        .field("panelController", &ReferenceManager::panelController)
        .field("variables", &ReferenceManager::variables)
        .field("timeManager", &ReferenceManager::timeManager)
        .field("cameraController", &ReferenceManager::cameraController)
        .field("sfxController", &ReferenceManager::sfxController)
        .field("vfxController", &ReferenceManager::vfxController)
        .field("gameMechanic", &ReferenceManager::gameMechanic)
        .field("idleManager", &ReferenceManager::idleManager)
        .field("build", &ReferenceManager::build)
        .field("upgrade", &ReferenceManager::upgrade)
        .field("boostManager", &ReferenceManager::boostManager)
        .field("rewardManager", &ReferenceManager::rewardManager)
        .field("settingsManager", &ReferenceManager::settingsManager)
        .field("statsManager", &ReferenceManager::statsManager)
        .field("tutorialManager", &ReferenceManager::tutorialManager)
        .field("worldManager", &ReferenceManager::worldManager);

    using GC = GameController;
    // SetObjectRotation, ColliderTrigger and ColliderEnabled each have two overloads, so a bare
    // member pointer would be ambiguous; the casts pick the one taking a record. The "value" of a
    // ColliderSwitch means the trigger flag in one operation and the enabled state in the other.
    r.component<GameController>("GameController")
        .field("referenceManager", &GC::referenceManager)
        .field("gameStatus", &GC::gameStatus)
        .field("data", &GC::data)
        .field("gamePreferences", &GC::gamePreferences)
        .op("ReloadScene", &GC::ReloadScene)
        .op("DestroyObjectsWithTag",
            static_cast<void (GC::*)(const std::string&)>(&GC::DestroyObjectsWithTag))
        .op("SetObjectRotation",
            static_cast<void (GC::*)(const ObjectRotation&)>(&GC::SetObjectRotation))
        .op("ColliderTrigger",
            static_cast<void (GC::*)(const ColliderSwitch&)>(&GC::ColliderTrigger))
        .op("ColliderEnabled",
            static_cast<void (GC::*)(const ColliderSwitch&)>(&GC::ColliderEnabled));

    r.component<GameMechanic>("GameMechanic")
        .field("referenceManager", &GameMechanic::referenceManager);
    // Registered by name alone, with no fields and no operations.
    r.component<Player>("Player");

    r.component<Variables>("Variables")
        .field("referenceManager", &Variables::referenceManager)
        .field("data", &Variables::data)
        .field("rewardData", &Variables::rewardData)
        .field("boostData", &Variables::boostData)
        .op("GetVariables", &Variables::GetVariables)
        .op("SaveGame", &Variables::SaveGame);

    using TM = TimeManager;
    // The cast selects the SetTime form that takes delay and time value together in one
    // TimeChange.
    r.component<TimeManager>("TimeManager")
        .field("referenceManager", &TM::referenceManager)
        .op("StopTime", &TM::StopTime)
        .op("StartTime", &TM::StartTime)
        .op("SetTime", static_cast<void (TM::*)(const TimeChange&)>(&TM::SetTime));
}

}  // namespace

// Later calls return at once, so it may be called from more than one place without registering
// anything twice.
void registerTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work begins, so that a call made while registration is still running also
    // returns at once.
    done = true;
    auto& r = engine::Registry::get();
    registerEnums(r);
    registerVariableTypes();
    registerAssets(r);
    registerComponents(r);
    registerSavedGameReport();
}

}  // namespace frame
