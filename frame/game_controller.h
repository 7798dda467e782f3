// Hands the hub to every manager whose feature switch is on, and offers a few scene operations
// for editor-bound events.
#pragma once

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/game_status.h"

namespace engine {
class SceneObject;
class BoxCollider;
}  // namespace engine

namespace frame {

class ReferenceManager;
class RD_IdleData;
class GamePreferences;

/// Argument of SetObjectRotation: the object and its new world orientation (Euler degrees).
struct ObjectRotation {
    engine::Ref<engine::SceneObject> obj;
    engine::Vec3 rotation;
};

/// Argument of ColliderTrigger and ColliderEnabled: a box volume and the flag to set.
struct ColliderSwitch {
    engine::Ref<engine::BoxCollider> boxCollider;
    bool value = false;
};

class GameController : public engine::Component {
  public:
    engine::Ref<ReferenceManager> referenceManager;
    /// Authored; nothing reads or changes it.
    GameStatus gameStatus = GameStatus::Menu;
    /// Kept, not used.
    RD_IdleData* data = nullptr;
    GamePreferences* gamePreferences = nullptr;

    void awake() override;
    void onEnable() override;

    void OnEnableInit(ReferenceManager* hub) { referenceManager = hub; }
    /// Hands the hub over in the fixed order, skipping switched-off features. Returns the names
    /// of the hub entries that received it, in order.
    std::vector<std::string> WireHub();

    /// Loads the active scene again by its name.
    void ReloadScene();
    /// Destroys every (active) scene object that carries `tag`.
    void DestroyObjectsWithTag(const std::string& tag);
    void SetObjectRotation(engine::SceneObject* obj, engine::Vec3 rotation);
    void SetObjectRotation(const ObjectRotation& arg) {
        SetObjectRotation(arg.obj.get(), arg.rotation);
    }
    void ColliderTrigger(engine::BoxCollider* boxCollider, bool trigger);
    void ColliderTrigger(const ColliderSwitch& arg) {
        ColliderTrigger(arg.boxCollider.get(), arg.value);
    }
    void ColliderEnabled(engine::BoxCollider* boxCollider, bool enabled);
    void ColliderEnabled(const ColliderSwitch& arg) {
        ColliderEnabled(arg.boxCollider.get(), arg.value);
    }
};

}  // namespace frame
