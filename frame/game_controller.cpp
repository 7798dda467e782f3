/*
 * Passes the ReferenceManager, the hub through which managers find each other, to the managers
 * listed in it, and carries out a few scene operations. awake finds the hub on the same scene
 * object; onEnable then runs WireHub, which walks the entries in a fixed order and consults the
 * feature switches. The scene operations work independently of that wiring. Missing references are
 * logged as warnings and skipped, so incomplete content does not stop the rest.
 */
#include "frame/game_controller.h"

#include <functional>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/game_preferences.h"
#include "frame/reference_manager.h"
#include "frame/saved_game.h"
#include "frame/time_manager.h"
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

// Replaces any value set through the registered "referenceManager" field with the component found
// on this object.
void GameController::awake() {
    referenceManager = getComponent<ReferenceManager>();
}

// Every enabling hands the hub over again, so a manager's OnEnableInit has to bear repeated calls.
// The returned list of names is not needed here.
void GameController::onEnable() {
    WireHub();
}

namespace {

// The call operator is a template because the managers are unrelated types here; all it asks of
// one is an OnEnableInit that accepts the hub. Names go straight into the caller's list, which is
// held by reference.
struct HandOver {
    std::vector<std::string>& visited;
    ReferenceManager* hub;

    template <class T>
    void operator()(const char* entry, const engine::Ref<T>& manager, bool switchedOn = true) {
        // Tested before the reference, so a switched-off feature may leave its entry empty without
        // a warning.
        if (!switchedOn) return;
        T* target = manager.get();
        if (!target) {
            engine::log::warning(std::string("GameController: the hub entry ") + entry +
                                 " is not set; it does not receive the hub");
            return;
        }
        target->OnEnableInit(hub);
        visited.emplace_back(entry);
    }
};

}  // namespace

// The result is empty when there is no hub. Otherwise it lacks both the switched-off entries and
// the unset ones, so it tells which managers were really reached.
std::vector<std::string> GameController::WireHub() {
    std::vector<std::string> visited;
    ReferenceManager* hub = referenceManager.get();
    if (!hub) {
        engine::log::warning(
            "GameController: no ReferenceManager on its scene object; no manager receives the hub");
        return visited;
    }
    if (!gamePreferences)
        engine::log::warning(
            "GameController: no GamePreferences set; every switched feature counts as off");
    // A default-constructed object has every switch false and stands in for missing preferences.
    // Seven of the seventeen entries have no switch and are still served then.
    const GamePreferences off;
    const GamePreferences& p = gamePreferences ? *gamePreferences : off;
    HandOver hand{visited, hub};
    // This is normally the controller's own entry; its OnEnableInit only stores the hub, so the
    // wiring does not start over.
    hand("gameController", hub->gameController);
    hand("panelController", hub->panelController);
    hand("variables", hub->variables);
    hand("timeManager", hub->timeManager);
    hand("cameraController", hub->cameraController);
    hand("sfxController", hub->sfxController, p.SFX);
    hand("vfxController", hub->vfxController, p.VFX);
    hand("gameMechanic", hub->gameMechanic);
    hand("idleManager", hub->idleManager);
    hand("build", hub->build, p.Build);
    hand("upgrade", hub->upgrade, p.Upgrade);
    hand("boostManager", hub->boostManager, p.Boost);
    hand("rewardManager", hub->rewardManager, p.Reward);
    hand("settingsManager", hub->settingsManager, p.Settings);
    hand("statsManager", hub->statsManager, p.Stats);
    hand("tutorialManager", hub->tutorialManager, p.Tutorial);
    hand("worldManager", hub->worldManager, p.World);
    return visited;
}

void GameController::ReloadScene() {
    world().loadScene(world().activeSceneName());
}

void GameController::DestroyObjectsWithTag(const std::string& tag) {
    // Every carrier of the tag, inactive ones and those under inactive parents included.
    // A recursive walk: GCC 12 at -O3 reports a false -Wfree-nonheap-object on the work list
    // that a loop over a copy of the roots needs.
    std::vector<engine::SceneObject*> tagged;
    // A std::function because the lambda calls itself by name. It adds a parent before its
    // children, so a tagged parent precedes its tagged descendants in the list.
    const std::function<void(engine::SceneObject*)> visit = [&](engine::SceneObject* o) {
        if (o->tag() == tag) tagged.push_back(o);
        for (engine::SceneObject* child : o->children()) visit(child);
    };
    for (engine::SceneObject* root : world().roots()) visit(root);
    // Destroying starts only after the walk has ended, so the root and child lists are not altered
    // while they are being iterated.
    for (auto* o : tagged) world().destroy(o);
}

// The record overload forwards the result of get(), so an unset reference in an event argument
// arrives here as null and ends in the warning.
void GameController::SetObjectRotation(engine::SceneObject* obj, engine::Vec3 rotation) {
    if (!obj) {
        engine::log::warning("GameController.SetObjectRotation: no scene object given");
        return;
    }
    obj->setEulerAngles(rotation);
}

// Changes only the trigger flag; the collider's enabled state is left to ColliderEnabled.
void GameController::ColliderTrigger(engine::BoxCollider* boxCollider, bool trigger) {
    if (!boxCollider) {
        engine::log::warning("GameController.ColliderTrigger: no box collider given");
        return;
    }
    boxCollider->isTrigger = trigger;
}

void GameController::ColliderEnabled(engine::BoxCollider* boxCollider, bool enabled) {
    if (!boxCollider) {
        engine::log::warning("GameController.ColliderEnabled: no box collider given");
        return;
    }
    boxCollider->setEnabled(enabled);
}

}  // namespace frame
