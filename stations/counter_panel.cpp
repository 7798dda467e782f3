/*
 * Plays a panel's scale tweens and keeps its active flag in step with them. Both functions kill
 * the object's running tweens first, so the latest call wins, and without a tween system they set
 * the end state at once.
 */
#include "stations/counter_panel.h"

#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"

namespace stations {

void CounterPanel::show(engine::SceneObject* canvas) {
    if (!canvas) return;
    canvas->setActive(true);
    engine::TweenSystem* tweens = engine::TweenSystem::of(canvas->world());
    if (!tweens) {
        canvas->setLocalScale({1, 1, 1});
        return;
    }
    // A shrink still under way would switch the panel off after this grow; it gives way.
    tweens->killTweensOf(canvas);
    tweens->scale(canvas, engine::Vec3{1, 1, 1}, 0.5f);
}

void CounterPanel::hide(engine::SceneObject* canvas) {
    if (!canvas) return;
    engine::TweenSystem* tweens = engine::TweenSystem::of(canvas->world());
    if (!tweens) {
        canvas->setLocalScale({0, 0, 0});
        canvas->setActive(false);
        return;
    }
    tweens->killTweensOf(canvas);
    // The shrink ends long after this call returns, so the callback holds a Ref and does nothing
    // if the panel is gone by then.
    engine::Ref<engine::SceneObject> ref(canvas);
    tweens->scale(canvas, engine::Vec3{0, 0, 0}, 0.5f).onComplete([ref] {
        if (engine::SceneObject* c = ref.get()) c->setActive(false);
    });
}

}  // namespace stations
