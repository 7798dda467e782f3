// Keeps the counter bubbles of the stations readable: two bubbles of one station never overlap,
// and no bubble covers the islander (its body and the stack on its back).
//
// A CounterBubble sits on a card beside its ScreenAnchor. After every late tick the layout places
// each active bubble where its anchor puts it, then moves it: bubbles of one station apart
// sideways, and any bubble over the islander up above the islander's head and stack. The moves
// ease in over a fraction of a second, so a bubble glides aside as the islander walks under it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace stack {
class PlayerCollectable;
}

namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

namespace stations {

class ScreenAnchor;

class CounterBubble : public engine::Component {
  public:
    /// The station the bubble belongs to: bubbles of the same station keep apart.
    engine::Ref<engine::SceneObject> station;

    void onEnable() override;
    void onDisable() override;

    /// Where the layout moved the bubble from its anchored place (canvas pixels, eased).
    engine::Vec2 displacement() const { return shift_; }

  private:
    friend class CounterBubbleLayout;
    // Looked up when the bubble is enabled, so the layout's frame makes no search.
    engine::Ref<engine::ui::RectTransform> rect_;
    engine::Ref<ScreenAnchor> anchor_;
    engine::Ref<engine::ui::Canvas> canvas_;
    engine::Vec2 shift_{0, 0};
    bool placed_ = false;  // a bubble that just appeared takes its place at once
};

class CounterBubbleLayout : public engine::WorldSystem {
  public:
    explicit CounterBubbleLayout(engine::World& world) : world_(world) {}
    /// Canvas pixels kept free between two bubbles and around the islander.
    static constexpr float kGap = 8.0f;
    /// How fast a bubble reaches its place (per second).
    static constexpr float kEaseRate = 14.0f;

    void add(CounterBubble* b);
    void remove(CounterBubble* b);
    void lateUpdate() override;
    void onSceneUnload() override { bubbles_.clear(); }

    /// The islander's screen rectangle (canvas pixels of a canvas `canvasSize` big), or an
    /// empty one when there is no islander in view.
    engine::render::UiRect playerRect(engine::Vec2 canvasSize);

  private:
    struct Slot {
        CounterBubble* bubble;
        engine::render::UiRect base;  // where the anchor puts it
        engine::Vec2 goal;
        const engine::SceneObject* station = nullptr;  // null: kept apart from none
        engine::ui::RectTransform* rect = nullptr;
        uint32_t order = 0;  // place among the bubbles
    };
    engine::World& world_;
    std::vector<CounterBubble*> bubbles_;
    std::vector<Slot> slots_;
    engine::Ref<engine::SceneObject> player_;
};

}  // namespace stations
