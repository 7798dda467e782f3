// Keeps the counter bubbles of the stations readable: no two bubbles overlap, no bubble covers
// the islander (its body and the stack on its back), the HUD or the hint label, and none is cut
// by the screen's edge.
//
// A CounterBubble sits on a card beside its ScreenAnchor. After every late tick the layout places
// each active bubble where its anchor puts it, then moves it (`placeBubbles`): bubbles of one
// station apart sideways, bubbles of different stations apart along the shorter way, any bubble
// over the islander up above the islander's head and stack, any bubble over an area a
// BubbleKeepOut names (the HUD's counters and buttons, the hint label) out of it, and a bubble
// that shows on the screen inside the screen's safe area. The moves ease in over a fraction of a
// second, so a bubble glides aside as the islander walks under it.
#pragma once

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
    /// A label of the card's own that stands outside it (a purchase point's caption over the
    /// card): while it shows, the bubble takes its room too, so no other card covers it.
    engine::Ref<engine::ui::RectTransform> caption;

    void onEnable() override;
    void onDisable() override;

    /// Where the layout moved the bubble from its anchored place (canvas pixels, eased).
    engine::Vec2 displacement() const { return shift_; }
    /// Where the layout's rule puts it (the displacement glides there).
    engine::Vec2 goal() const { return goal_; }

  private:
    friend class CounterBubbleLayout;
    engine::Vec2 shift_{0, 0};
    engine::Vec2 goal_{0, 0};
    bool shown_ = false;   // on the screen last frame
    bool placed_ = false;  // a bubble that just appeared takes its place at once
    // Looked up when enabled: the card's rectangle, its anchor and the canvas it lives on.
    engine::Ref<engine::ui::RectTransform> rect_;
    engine::Ref<ScreenAnchor> anchor_;
    engine::Ref<engine::ui::Canvas> canvas_;
};

/// Areas of the interface that station bubbles give way to: each listed element while it shows,
/// and each shown child of each listed row (a row of HUD counters takes only the room its
/// counters fill).
class BubbleKeepOut : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ui::RectTransform>> areas;
    std::vector<engine::Ref<engine::SceneObject>> rows;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class CounterBubbleLayout;
    /// An area's rectangle and the canvas it lives on, looked up once.
    struct Area {
        engine::Ref<engine::ui::RectTransform> rect;
        engine::Ref<engine::ui::Canvas> canvas;
    };
    std::vector<Area> areaCache_;  // parallel to areas
    /// A row's children as last looked up, and their areas (looked up again when they change).
    struct Row {
        std::vector<const engine::SceneObject*> children;
        std::vector<Area> areas;
    };
    std::vector<Row> rowCache_;  // parallel to rows
};

/// One bubble being placed: where its anchor puts it and where the rule moves it.
struct BubbleSlot {
    /// The room it takes where its anchor puts it (the card, with its caption when it has one).
    engine::render::UiRect base;
    engine::Vec2 goal{0, 0};
    /// Where the rule moved it last frame (a tie goes to it, so bubbles do not flicker).
    engine::Vec2 previous{0, 0};
    /// The station it belongs to.
    const engine::SceneObject* station = nullptr;
    /// It shows on the screen: kept inside the safe area.
    bool onScreen = true;
    /// Set by the rule: no free place was left for it, so it is not shown this frame.
    bool hidden = false;
    /// Where the card's own top-left lies inside `base` (a caption above it moves it down).
    engine::Vec2 card{0, 0};
};

/// Where bubbles go (canvas pixels of the bubbles' canvas): sets each on-screen slot's goal so
/// that it lies inside `safe`, clear of `player`, of every `keepOuts` area (by kHudGap) and of
/// the bubbles placed before it, as near its anchor as that allows. The safe area wins where
/// the rules cannot all hold. A bubble with no free place anywhere in the safe area is marked
/// `hidden` (bubbles placed first win: the layout places them in the order they appeared).
void placeBubbles(std::vector<BubbleSlot>& slots,
                  const std::vector<engine::render::UiRect>& keepOuts,
                  const engine::render::UiRect& player, const engine::render::UiRect& safe);

class CounterBubbleLayout : public engine::WorldSystem {
  public:
    explicit CounterBubbleLayout(engine::World& world) : world_(world) {}
    /// Canvas pixels kept free between two bubbles and around the islander.
    static constexpr float kGap = 8.0f;
    /// Canvas pixels kept free between a bubble and the HUD (so a HUD counter and a bubble's
    /// number never read as one), and between a bubble and the screen's safe edge.
    static constexpr float kHudGap = 20.0f;
    /// How fast a bubble reaches its place (per second).
    static constexpr float kEaseRate = 14.0f;
    /// Canvas pixels a second a bubble moves toward its place at least.
    static constexpr float kFollowRate = 1800.0f;

    void add(CounterBubble* b);
    void remove(CounterBubble* b);
    void add(BubbleKeepOut* k);
    void remove(BubbleKeepOut* k);
    void lateUpdate() override;
    void onSceneUnload() override {
        bubbles_.clear();
        keepOuts_.clear();
    }

    /// The islander's screen rectangle (canvas pixels of a canvas `canvasSize` big), or an
    /// empty one when there is no islander in view.
    engine::render::UiRect playerRect(engine::Vec2 canvasSize);

  private:
    /// The keep-out areas, in the bubbles' canvas pixels (`canvasSize` big), into areas_.
    void gatherKeepOuts(engine::Vec2 canvasSize);
    /// The screen's safe area in the bubbles' canvas pixels, less the HUD gap.
    engine::render::UiRect safeArea(engine::Vec2 canvasSize) const;

    engine::World& world_;
    std::vector<CounterBubble*> bubbles_;
    std::vector<BubbleKeepOut*> keepOuts_;
    std::vector<CounterBubble*> placing_;  // parallel to slots_
    std::vector<BubbleSlot> slots_;
    std::vector<engine::render::UiRect> areas_;
    engine::Ref<engine::SceneObject> player_;
    engine::Ref<stack::PlayerCollectable> playerStack_;  // looked up with the islander
};

}  // namespace stations
