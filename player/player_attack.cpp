/*
 * Runs the chop as an endless routine: FindTargets, a wait of CheckSeconds, and again. A check
 * collects the shapes in range, keeps those that are in front or touching, and passes the damage
 * to the TreeHealth found from each. The wait is worked out anew every round, so a change in
 * chopping speed counts from the next wait.
 */
#include "player/player_attack.h"

#include <algorithm>

#include "effects/effects.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "player/animation_motor.h"
#include "player/tree_health.h"

namespace player {

void PlayerAttack::start() {
    _animation = getComponent<AnimationMotor>();
    _attackDelayWait = engine::WaitSeconds{_attackDelay ? _attackDelay->Value : 0.0f};
    startRoutine(checkLoop());
}

engine::Routine PlayerAttack::checkLoop() {
    while (true) {
        FindTargets();
        co_await engine::WaitSeconds{CheckSeconds()};
    }
}

// A delay of 0.6 seconds with a factor of 1.5 gives a wait of 0.4.
float PlayerAttack::CheckSeconds() const {
    // Faster chopping swings more often.
    return _attackDelayWait.seconds / float(effects::Effects::factorOf(effects::Effect::ChopSpeed));
}

bool PlayerAttack::Facing(engine::Vec3 position, engine::Vec3 forward, engine::Vec3 target) {
    // The swing reaches what is in front of the woodcutter, within 60 degrees either side of
    // where it looks; a trunk standing right where it stands is always within reach.
    const engine::Vec3 offset{target.x - position.x, 0.0f, target.z - position.z};
    if (offset.lengthSquared() == 0.0f) return true;
    const engine::Vec3 facing = engine::Vec3{forward.x, 0.0f, forward.z}.normalized();
    // Both vectors have unit length, so the dot product is the cosine of the angle between them:
    // 45 degrees gives about 0.71 and passes, 90 degrees gives 0 and fails.
    return engine::dot(facing, offset.normalized()) > 0.5f;
}

void PlayerAttack::FindTargets() {
    auto* physics = world().system<engine::PhysicsSystem>();
    if (!physics) return;
    engine::Collider* found[kMaxTargets] = {};
    const engine::Vec3 p = object()->position();
    const float range = _attackRange ? _attackRange->Value : 0.0f;
    const int n = physics->overlapSphere(p, range, found, kMaxTargets, _attackMask);
    engine::Collider* touching[kMaxTargets] = {};
    const float touch = _touchRange ? _touchRange->Value : 0.0f;
    // With no touch radius, t is 0 and the search below runs over an empty range, which leaves
    // facing as the only test.
    const int t =
        touch > 0.0f ? physics->overlapSphere(p, touch, touching, kMaxTargets, _attackMask) : 0;
    const engine::Vec3 forward = object()->forward();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* shape = found[i]->object();
        // Only shapes already in `found` are looked up, so a touch radius larger than the attack
        // range does not extend the reach.
        const bool against = std::find(touching, touching + t, found[i]) != touching + t;
        if (!against && !Facing(p, forward, shape->position())) continue;
        if (AnimationMotor* animation = _animation.get()) animation->Attack();
        if (TreeHealth* node = shape->getComponentInParent<TreeHealth>())
            node->GetDamage(_damage ? _damage->Value : 0.0f);
    }
}

}  // namespace player
