/*
 * Projects a world point through the main camera every late tick and converts it to a canvas
 * position. onEnable caches the rectangle and canvas that lateUpdate relies on; if either is
 * absent, the tick changes nothing.
 */
#include "stations/screen_anchor.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace stations {

void ScreenAnchor::onEnable() {
    rect_ = getComponent<engine::ui::RectTransform>();
    canvas_ = object()->getComponentInParent<engine::ui::Canvas>();
}

void ScreenAnchor::onDisable() {
    // Lifts the culling so that an element last seen off screen does not stay hidden once the
    // anchor stops updating it.
    if (engine::ui::RectTransform* rect = rect_.get()) rect->culled = false;
}

void ScreenAnchor::lateUpdate() {
    engine::SceneObject* anchor = target.get();
    engine::ui::RectTransform* rect = rect_.get();
    engine::ui::Canvas* canvas = canvas_.get();
    engine::Camera* camera = engine::Camera::main(world());
    if (!anchor || !rect || !canvas || !camera) return;
    const engine::Vec3 p = anchor->position() + offset;
    engine::Vec2 ndc{0, 0};
    const bool inFront = camera->worldToNdc(p, ndc);
    const float nx = ndc.x, ny = ndc.y;
    if (!inFront || std::abs(nx) > kScreenMargin || std::abs(ny) > kScreenMargin) {
        rect->anchoredPosition = {-10000.0f, -10000.0f};
        rect->culled = true;
        return;
    }
    rect->culled = false;
    const engine::Vec2 size = canvas->size();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 0};
    // Maps -1..1 to canvas units with y flipped: on an 800 by 600 canvas, (0.5, 0.5) lands at
    // (600, 150).
    rect->anchoredPosition = {(nx * 0.5f + 0.5f) * size.x, (0.5f - ny * 0.5f) * size.y};
}

}  // namespace stations
