// Keeps an interface element over a point of the world: each late tick its rectangle is placed
// where the main camera sees `target` (plus `offset`). While the point is behind the camera or
// well off the screen the element is culled: moved away and skipped by the interface's layout,
// hit tests and drawing. Used by the stations' counter panels, which live on a canvas of their
// own.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

namespace stations {

class ScreenAnchor : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;
    /// World offset from the target's position.
    engine::Vec3 offset{0, 2.5f, 0};

    /// How far past the screen's edge (in half screens) the point may be and still be drawn: a
    /// panel is wider than the point it hangs over.
    static constexpr float kScreenMargin = 1.5f;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

  private:
    // Looked up when enabled: the element's rectangle and the canvas it lives on.
    engine::Ref<engine::ui::RectTransform> rect_;
    engine::Ref<engine::ui::Canvas> canvas_;
};

}  // namespace stations
