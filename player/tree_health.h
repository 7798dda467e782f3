// A resource node (a tree): health, death (mesh hidden, resources credited) and regrowth.
#pragma once

#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "frame/variables.h"

namespace stack {
class PlayerCollectable;
}

namespace player {

class TreeHealth : public engine::Component {
  public:
    frame::ResourceType collectableType = frame::ResourceType::Type1;
    frame::FloatVariable* maxHealth = nullptr;
    float currentHealth = 0.0f;
    /// Units credited when the node dies.
    frame::IntVariable* resourceAmount = nullptr;
    /// The visible model; hidden on death, shown on respawn.
    engine::Ref<engine::SceneObject> _mesh;
    engine::Event OnDamage;
    engine::Event OnDeath;
    engine::Event OnRespawn;
    /// Seconds from StartRegeneration to RegenerateSuccessful.
    frame::FloatVariable* regenerateTime = nullptr;
    /// Ground distance from the tree within which the islander keeps it from growing back (its
    /// trunk's radius and the islander's): a tree regrows only once the islander is clear of
    /// it, so that nobody is ever shut in by trunks grown around them. 0: no wait.
    float regrowClearance = 0.0f;
    /// Seconds between two looks while the islander stands in the way.
    float regrowRetrySeconds = 0.5f;
    engine::Event RegenerateSuccessful;

    void start() override { Init(); }

    /// Full health, and every log of `resourceAmount` still on the tree.
    void Init();
    /// A hit. None while the player's back has no room for the tree's kind (the "full" sign
    /// instead). The hit that takes the last health fells the tree when all its logs fit on
    /// the back; otherwise the logs that fit fly onto it and the tree stands with the rest,
    /// ready to fall at the next hit.
    void GetDamage(float _damageAmount);
    /// Fells the tree: its logs left are credited and carried, the mesh hidden.
    void Dead();
    void GatherResource(int _amount);
    void Respawn();
    void StartRegeneration();
    /// Felled, and not grown again yet.
    bool IsDead() const { return felled_; }
    /// The logs the tree still holds.
    int32_t LogsLeft() const { return logsLeft_; }

  private:
    void WaitInvoke();
    stack::PlayerCollectable* carrier() const;
    int32_t logsLeft_ = 0;
    bool felled_ = false;
};

}  // namespace player
