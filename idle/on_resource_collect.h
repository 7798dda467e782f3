// The fly-to effect of gains: small icons fly one after another from a fixed start point to the
// matching counter of the label row (coins to the coin counter, a resource's icon to its label).
// The icons come from a pool made once at start, so nothing is created while effects play.
//
// Interface icons (objects with a RectTransform) are placed by their centres, in canvas pixels
// from the top-left corner of ResourceParent: each pooled icon is anchored at that corner, and
// the icon template's anchoredPosition is the start point. Destinations are read from their
// laid-out rectangles. Objects without a RectTransform use world positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class SceneObject;
class Template;
namespace ui {
class Image;
}
}  // namespace engine

namespace idle {

class OnResourceCollect : public engine::Component {
  public:
    /// Seconds of one icon's flight.
    float duration = 0.5f;
    /// Seconds between two launches (also before the first).
    float delay = 0.1f;
    /// The pool size: the most icons that exist, and the most one effect launches.
    int32_t maxAmount = 10;
    /// Where every flight starts; taken from the first pooled icon at start.
    engine::Vec3 startPosition{};
    /// The current destination (its position is read when a flight starts).
    engine::Ref<engine::SceneObject> targetPosition;
    /// Holds the pooled icons; shown while an effect plays.
    engine::Ref<engine::SceneObject> ResourceParent;
    /// The icon template (carries an image).
    const engine::Template* resourcePrefab = nullptr;
    /// The pooled icons, in pool order.
    std::vector<engine::Ref<engine::SceneObject>> resourceList;
    /// Destinations of resource kinds: element k - 1 for kind k.
    std::vector<engine::Ref<engine::SceneObject>> resourceTargetPositions;
    engine::Ref<engine::SceneObject> coinTargetPosition;
    /// Sprite name of the coin icon.
    std::string coinSprite;

    /// Destinations a scene needs: one per resource kind 1 to 6.
    static constexpr size_t kResourceTargets = 6;

    void start() override { PrepareResources(); }

    /// Makes the pool (once).
    void PrepareResources();
    /// Plays one effect of `_amount` icons: `_whichOne` 0 flies coins to the coin counter, k >= 1
    /// flies `collectionSprite` to kind k's label. At most the pool's size of icons fly; with
    /// an empty pool nothing plays.
    void OnCollect(int32_t _amount, int32_t _whichOne, const std::string& collectionSprite);
    void SetAsCoin();
    void SetAsResource(const std::string& collectionSprite);
    void DeactivateResource(int32_t _id);
    void OnCompleted();

    /// The number of icons an effect of `_amount` launches.
    int32_t launchCount(int32_t _amount) const;

  private:
    engine::Routine DelayedActivate(int32_t _amount);
    void setSprites(const std::string& sprite);
    /// Where `o` is, in the effect's frame (see the file comment).
    engine::Vec3 pointOf(engine::SceneObject* o) const;
    void place(engine::SceneObject* icon, engine::Vec3 p);
    void launch(int32_t i);

    std::vector<engine::Ref<engine::ui::Image>> images_;
    bool prepared_ = false;
};

}  // namespace idle
