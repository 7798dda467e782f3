/*
 * Plays the flight of pooled icons towards a counter. PrepareResources() fills the pool,
 * OnCollect() sets the destination and sprite and starts a routine, the routine launches icons one
 * by one, and OnCompleted() hides the parent and puts the icons back. Effects that overlap share
 * the pool, the sprites and targetPosition, so a later OnCollect() also changes where icons of an
 * earlier effect go if they have not launched yet.
 */
#include "idle/on_resource_collect.h"

#include <algorithm>

#include "engine/content/library.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace idle {

using engine::SceneObject;
using engine::Vec3;
using engine::ui::RectTransform;

void OnResourceCollect::PrepareResources() {
    if (prepared_) return;
    prepared_ = true;
    SceneObject* parent = ResourceParent.get();
    if (parent) parent->setActive(false);
    engine::ContentLibrary* content = engine::ContentLibrary::current();
    if (resourcePrefab && content) {
        for (int32_t i = 0; i < maxAmount; ++i) {
            SceneObject* icon = content->instantiate(world(), *resourcePrefab, parent);
            // A failed instantiation ends the pool early; launchCount() goes by the icons that
            // exist, so a shorter pool still works.
            if (!icon) break;
            if (auto* rt = icon->getComponent<RectTransform>()) {
                // With both anchors on one corner, anchoredPosition is a plain offset from it, the
                // same frame that pointOf() returns for laid-out targets.
                rt->anchorMin = {0, 0};
                rt->anchorMax = {0, 0};
            }
            icon->setActive(false);
            resourceList.emplace_back(icon);
            // The image may sit on the icon itself or on a descendant. An entry is added even when
            // none is found, so images_[i] keeps belonging to resourceList[i].
            auto* image = icon->getComponent<engine::ui::Image>();
            if (!image) image = icon->getComponentInChildren<engine::ui::Image>(true);
            images_.emplace_back(image);
        }
    }
    if (!resourceList.empty()) {
        SceneObject* first = resourceList.front().get();
        if (auto* rt = first->getComponent<RectTransform>())
            startPosition = Vec3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
        else
            startPosition = first->position();
    }
}

int32_t OnResourceCollect::launchCount(int32_t _amount) const {
    // A negative maxAmount becomes 0 before the cast, which would otherwise turn it into a huge
    // size. With 10 icons and maxAmount 10, a request for 25 gives 10 and one for -3 gives 0.
    const auto pool =
        int32_t(std::min<size_t>(resourceList.size(), size_t(std::max(maxAmount, 0))));
    return std::clamp(_amount, 0, pool);
}

void OnResourceCollect::setSprites(const std::string& sprite) {
    const size_t n = std::min(images_.size(), size_t(std::max(maxAmount, 0)));
    for (size_t i = 0; i < n; ++i)
        if (engine::ui::Image* image = images_[i].get()) image->sprite = sprite;
}

void OnResourceCollect::SetAsCoin() {
    targetPosition = coinTargetPosition;
    setSprites(coinSprite);
}

void OnResourceCollect::SetAsResource(const std::string& collectionSprite) {
    setSprites(collectionSprite);
}

void OnResourceCollect::OnCollect(int32_t _amount, int32_t _whichOne,
                                  const std::string& collectionSprite) {
    // An empty pool has no icon to fly and no start point: nothing plays.
    if (launchCount(1) == 0) return;
    // Kind 0 is coins and kind 3 reads element 2 of the list. A kind past the end of the list
    // keeps the previous destination but still changes the sprite.
    if (_whichOne == 0) {
        SetAsCoin();
    } else if (_whichOne >= 1) {
        if (size_t(_whichOne) <= resourceTargetPositions.size())
            targetPosition = resourceTargetPositions[size_t(_whichOne - 1)];
        SetAsResource(collectionSprite);
    }
    if (SceneObject* parent = ResourceParent.get()) parent->setActive(true);
    startRoutine(DelayedActivate(launchCount(_amount)));
}

// With delay 0.1, duration 0.5 and 3 icons, launches fall at 0.1, 0.2 and 0.3 seconds, and
// OnCompleted() runs at 0.8, once the last flight has had its full duration.
engine::Routine OnResourceCollect::DelayedActivate(int32_t _amount) {
    // Launch i is due (i + 1) delays after the start: waits are measured from the start, so the
    // frame steps do not add up over a long effect.
    const double begin = world().time().time;
    // A due time already past gives a wait of 0, so a long frame is caught up instead of pushing
    // later launches back.
    auto untilDue = [this](double due) {
        return engine::WaitSeconds{float(std::max(0.0, due - world().time().time))};
    };
    for (int32_t i = 0; i < _amount; ++i) {
        co_await untilDue(begin + double(delay) * double(i + 1));
        launch(i);
        if (i == _amount - 1) {
            co_await untilDue(begin + double(delay) * double(_amount) + double(duration));
            OnCompleted();
        }
    }
}

void OnResourceCollect::launch(int32_t i) {
    SceneObject* icon = size_t(i) < resourceList.size() ? resourceList[size_t(i)].get() : nullptr;
    if (!icon) return;
    place(icon, startPosition);
    icon->setActive(true);
    SceneObject* target = targetPosition.get();
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    // Without a target or a tween system the icon stays visible at the start point until
    // OnCompleted() hides the parent.
    if (!target || !tweens) return;
    // Read once per launch, so a target that moves during the flight is not followed.
    const Vec3 end = pointOf(target);
    engine::Ref<OnResourceCollect> self(this);
    auto arrive = [self, i] {
        if (OnResourceCollect* effect = self.get()) effect->DeactivateResource(i);
    };
    // The getter and setter keep a bare rt pointer, so the tween must not run on after its icon is
    // destroyed; setLink(icon) ties it to the icon.
    if (auto* rt = icon->getComponent<RectTransform>()) {
        tweens
            ->to(
                [rt] {
                    return Vec3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
                },
                [rt](Vec3 p) {
                    rt->anchoredPosition = {p.x, p.y};
                },
                end, duration)
            .setLink(icon)
            .onComplete(arrive);
    } else {
        tweens->move(icon, end, duration).onComplete(arrive);
    }
}

Vec3 OnResourceCollect::pointOf(SceneObject* o) const {
    auto* rt = o->getComponent<RectTransform>();
    // A negative layoutFrame() means there is no laid-out rectangle to read, so the world position
    // is used instead.
    if (!rt || rt->layoutFrame() < 0) return o->position();
    const engine::render::UiRect r = rt->canvasRect();
    engine::Vec2 origin{0, 0};
    if (SceneObject* parent = ResourceParent.get())
        if (auto* prt = parent->getComponent<RectTransform>(); prt && prt->layoutFrame() >= 0) {
            const engine::render::UiRect p = prt->canvasRect();
            origin = {p.x, p.y};
        }
    // The target's centre relative to the parent's corner: a 40 by 40 target at (900, 20) with the
    // parent at (100, 0) gives (820, 40).
    return Vec3{r.x + r.w * 0.5f - origin.x, r.y + r.h * 0.5f - origin.y, 0};
}

void OnResourceCollect::place(SceneObject* icon, Vec3 p) {
    if (auto* rt = icon->getComponent<RectTransform>())
        rt->anchoredPosition = {p.x, p.y};
    else
        icon->setPosition(p);
}

void OnResourceCollect::DeactivateResource(int32_t _id) {
    if (_id < 0 || size_t(_id) >= resourceList.size()) return;
    if (SceneObject* icon = resourceList[size_t(_id)].get()) icon->setActive(false);
}

void OnResourceCollect::OnCompleted() {
    if (SceneObject* parent = ResourceParent.get()) parent->setActive(false);
    // Flights still under way (the last one's final step, or those of other effects) end here,
    // so every icon waits at the start for the next effect.
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    for (auto& ref : resourceList)
        if (SceneObject* icon = ref.get()) {
            // Killing comes before placing, since a tween still running would move the icon away
            // from the start again.
            if (tweens) tweens->killTweensOf(icon, true);
            place(icon, startPosition);
        }
}

}  // namespace idle
