#include "player/tree_health.h"

#include "engine/scene/world.h"
#include "idle/arcade_manager.h"

namespace player {

void TreeHealth::Init() {
    currentHealth = maxHealth ? maxHealth->Value : 0.0f;
}

void TreeHealth::GetDamage(float _damageAmount) {
    // A felled tree is only a stump until it regrows: it cannot be chopped again, so it
    // neither shakes nor yields logs a second time.
    if (IsDead()) return;
    OnDamage.invoke();
    currentHealth -= _damageAmount;
    if (currentHealth <= 0.0f) Dead();
}

void TreeHealth::Dead() {
    OnDeath.invoke();
    GatherResource(resourceAmount ? resourceAmount->Value : 0);
    if (engine::SceneObject* mesh = _mesh.get()) mesh->setActive(false);
}

void TreeHealth::GatherResource(int _amount) {
    if (idle::ArcadeManager* manager = idle::ArcadeManager::Instance())
        manager->IncreaseResource(_amount, static_cast<int>(collectableType));
}

void TreeHealth::Respawn() {
    currentHealth = maxHealth ? maxHealth->Value : 0.0f;
    if (engine::SceneObject* mesh = _mesh.get()) mesh->setActive(true);
}

void TreeHealth::StartRegeneration() {
    invoke([this] { WaitInvoke(); }, regenerateTime ? regenerateTime->Value : 0.0f);
}

void TreeHealth::WaitInvoke() {
    RegenerateSuccessful.invoke();
}

}  // namespace player
