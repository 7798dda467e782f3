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
