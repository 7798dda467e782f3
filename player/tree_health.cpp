#include "player/tree_health.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "idle/arcade_manager.h"
#include "stack/player_collectable.h"

namespace player {

namespace {
/// Height over the tree's model from which its logs fly onto the back.
constexpr float kLogsFlyFromHeight = 1.0f;
}  // namespace

void TreeHealth::Init() {
    currentHealth = maxHealth ? maxHealth->Value : 0.0f;
    logsLeft_ = resourceAmount ? resourceAmount->Value : 0;
    felled_ = false;
}

stack::PlayerCollectable* TreeHealth::carrier() const {
    idle::ArcadeManager* manager = idle::ArcadeManager::Instance();
    return manager ? manager->CarriedStack() : nullptr;
}

void TreeHealth::GetDamage(float _damageAmount) {
    // A felled tree is only a stump until it regrows: it cannot be chopped again, so it
    // neither shakes nor yields logs a second time.
    if (IsDead()) return;
    // A full back takes no more: the tree is left standing with its logs, and the woodcutter
    // is told.
    stack::PlayerCollectable* back = carrier();
    if (back && back->RoomFor(collectableType) <= 0) {
        back->RefuseFull();
        return;
    }
    OnDamage.invoke();
    currentHealth -= _damageAmount;
    if (currentHealth > 0.0f) return;
    const int32_t room = back ? back->RoomFor(collectableType) : logsLeft_;
    if (room >= logsLeft_) {
        Dead();
        return;
    }
    // Only part of its logs fit: those fly onto the back and the tree keeps the rest, ready
    // to fall at the next swing once there is room again.
    GatherResource(room);
    logsLeft_ -= room;
    back->RefuseFull();
}

void TreeHealth::Dead() {
    felled_ = true;
    OnDeath.invoke();
    GatherResource(logsLeft_);
    logsLeft_ = 0;
    if (engine::SceneObject* mesh = _mesh.get()) mesh->setActive(false);
}

void TreeHealth::GatherResource(int _amount) {
    idle::ArcadeManager* manager = idle::ArcadeManager::Instance();
    if (!manager || _amount <= 0) return;
    manager->IncreaseResource(_amount, static_cast<int>(collectableType));
    // Every credited log is carried: it flies from the tree onto the player's back.
    if (stack::PlayerCollectable* carried = manager->CarriedStack()) {
        const engine::SceneObject* mesh = _mesh.get();
        const engine::Vec3 from = (mesh ? mesh->position() : object()->position()) +
                                  engine::Vec3{0.0f, kLogsFlyFromHeight, 0.0f};
        carried->ShowCredited(collectableType, _amount, from);
    }
}

void TreeHealth::Respawn() {
    currentHealth = maxHealth ? maxHealth->Value : 0.0f;
    logsLeft_ = resourceAmount ? resourceAmount->Value : 0;
    felled_ = false;
    if (engine::SceneObject* mesh = _mesh.get()) mesh->setActive(true);
}

void TreeHealth::StartRegeneration() {
    invoke([this] { WaitInvoke(); }, regenerateTime ? regenerateTime->Value : 0.0f);
}

void TreeHealth::WaitInvoke() {
    if (regrowClearance > 0.0f) {
        if (const engine::SceneObject* islander = world().findWithTag("Player")) {
            const engine::Vec3 d = islander->position() - object()->position();
            if (d.x * d.x + d.z * d.z < regrowClearance * regrowClearance) {
                invoke([this] { WaitInvoke(); }, std::max(regrowRetrySeconds, 0.05f));
                return;
            }
        }
    }
    RegenerateSuccessful.invoke();
}

}  // namespace player
