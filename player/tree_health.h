// A resource node (a tree): health, death (mesh hidden, resources credited) and regrowth.
#pragma once

#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "frame/variables.h"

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

    void Init();
    void GetDamage(float _damageAmount);
    void Dead();
    void GatherResource(int _amount);
    void Respawn();
    void StartRegeneration();
    bool IsDead() const { return currentHealth <= 0.0f; }

  private:
    void WaitInvoke();
};

}  // namespace player
