/*
 * Plays a node's hit shake and its regrowth through the world's tween system, each ending in the
 * pose read when it began. Without a tween system the shake is skipped and the regrowth leaves the
 * scale unchanged.
 */
#include "player/resource_effects.h"

#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"

namespace player {

void OnResourceHit::Tween() {
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    if (!tweens) return;
    engine::SceneObject* self = object();
    const engine::Vec3 rest = self->eulerAngles();
    // Lets the completion callback find out whether the object still exists when the shake ends.
    engine::Ref<engine::SceneObject> target(self);
    tweens
        ->shakeRotation(self, duration ? duration->Value : 0.0f,
                        strength ? strength->Value : engine::Vec3{},
                        vibration ? vibration->Value : 0, randomness ? randomness->Value : 0.0f,
                        fadeOut ? fadeOut->Value : false)
        .onComplete([tweens, target, rest] {
            if (engine::SceneObject* o = target.get()) tweens->rotate(o, rest, 0.1f);
        });
}

void OnRegenerate::Tween() {
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    engine::SceneObject* self = object();
    // Must be read before the scale is zeroed, or the node would grow to nothing.
    const engine::Vec3 end = self->localScale();
    self->setLocalScale(engine::Vec3::zero());
    if (!tweens) {
        self->setLocalScale(end);
        return;
    }
    tweens->scale(self, end, tweenTime ? tweenTime->Value : 0.0f).setEase(_easeType);
}

}  // namespace player
