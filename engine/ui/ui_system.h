// The interface system: lays out every Canvas tree, routes the primary pointer to interface
// elements, animates transitions and fills the interface draw list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/text_measure.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine::ui {

class Canvas;
class RectTransform;
class Image;
class Text;
class Selectable;
class ScrollView;
class VerticalLayout;
class Joystick;
class Window;
class Overlay;

class UiSystem : public WorldSystem {
  public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    /// Lays out, routes the pointer (once per frame) and advances transitions, scroll inertia
    /// and press pops on unscaled time. The layout made for routing is kept unless the pointer
    /// did something that may change the interface.
    void frameUpdate() override;
    void lateUpdate() override { raycastLayoutCurrent_ = false; }
    void onObjectDestroyed(SceneObject& object) override;
    void onComponentDestroyed(Component& component) override;

    /// Appends the interface of this frame to `list` (lays out afresh first) and sets its
    /// canvas size. Canvas pixels, origin top left, y down; hierarchy order (children over
    /// parents), then each canvas's window layer (Window and Overlay elements, by their sorting
    /// order), canvases by sorting order; inactive objects are skipped. Hit-testing follows the
    /// same order from the top.
    void draw(render::UiDrawList& list);

    /// Whether the current press of the primary pointer began over an interface element other
    /// than the joystick (true from the press frame through the release frame). Gameplay uses
    /// it so that a press on a button does not also steer. Safe to ask before the system's own
    /// update in the frame: the press is routed on the first question.
    bool pointerCapturedByInterface() const;
    /// Routes this frame's pointer now unless that was already done this frame.
    void ensureRouted();
    /// Lays out every canvas now.
    void layout();
    /// Layouts run so far (a frame without pointer activity runs one).
    int64_t layoutsRun() const { return layoutsRun_; }

    /// The back action (Escape, the back key or gesture; routed from the input each frame):
    /// the top-most open window is closed through its close control, as a tap on it would.
    /// Nothing happens when no window is open, or when the top-most one has no close control of
    /// its own (a window the player cannot close is not closed from under them either).
    /// Returns whether a window closed.
    bool closeTopWindow();

    /// The topmost element under a screen point that catches the pointer (null if none); a
    /// modal window that blocks the point is returned as itself. Lays out first, unless an
    /// earlier raycast did since the world's last tick (nothing can have moved in between).
    SceneObject* raycast(Vec2 screenPoint);
    /// Screen pixels to canvas pixels of the first canvas.
    Vec2 screenToCanvas(Vec2 screenPoint) const { return screenPoint / primaryScale_; }
    /// Size of the first canvas in canvas pixels, from the last layout.
    Vec2 canvasSize() const { return canvasSize_; }

    /// Sprites for Image; may be null (images then draw as plain rectangles).
    void setSprites(const render::SpriteRegistry* sprites) { sprites_ = sprites; }
    const render::SpriteRegistry* sprites() const { return sprites_; }
    /// Used for best-fit text (default: the approximate measurer).
    void setTextMeasurer(const render::TextMeasurer* measurer) {
        measurer_ = measurer ? measurer : &approxMeasurer_;
    }

    // --- used by the interface components -----------------------------------------------------
    void addCanvas(Canvas* canvas);
    void removeCanvas(Canvas* canvas);
    /// Drives a window's transition until it is over.
    void animate(Window* window);

  private:
    struct Node {
        SceneObject* object = nullptr;
        int parent = -1;
        render::UiRect rect;
        render::Affine2 transform;
        render::UiRect clip;
        bool clipped = false;
        bool hitTarget = false;
        float alpha = 1.0f;
        RectTransform* rectTransform = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
        Selectable* selectable = nullptr;
        ScrollView* scroll = nullptr;
        VerticalLayout* vertical = nullptr;
        Joystick* joystick = nullptr;
        Window* window = nullptr;
        Overlay* overlay = nullptr;
        /// Placed in the window layer (a Window or an Overlay); modal ones block presses.
        bool layer = false;
        bool modal = false;
    };
    struct Frame {
        render::UiRect rect;
        render::Affine2 transform;
        float alpha = 1.0f;
        bool clipped = false;
        render::UiRect clip;
        ScrollView* scroll = nullptr;
        SceneObject* scrollContent = nullptr;
        /// Inside a closing window: drawn, but takes no press.
        bool inert = false;
    };
    /// A window-layer element met while visiting, placed after its canvas's other elements.
    struct Deferred {
        SceneObject* object = nullptr;
        int parent = -1;
        int order = 0;
        Frame frame;
    };
    struct Handlers {
        Selectable* selectable = nullptr;
        ScrollView* scroll = nullptr;
        Joystick* joystick = nullptr;
    };

    void visit(SceneObject* object, int parent, const Frame& frame, bool root, bool layer);
    /// Visits the window-layer elements deferred from index `begin` on, by sorting order.
    void visitLayer(size_t begin);
    void route();
    /// Index of the topmost node under the point that catches the pointer; -1 if none. When a
    /// modal layer element blocks the point, its node with `blocked` set.
    int hitTest(Vec2 canvasPoint, bool* blocked = nullptr) const;
    Handlers handlersOf(int node) const;
    Selectable* selectableAt(Vec2 canvasPoint) const;
    void beginPress(Vec2 p);
    void movePress(Vec2 p, float dt);
    void endPress(Vec2 p);
    void clearHover();
    void animateNodes(float dt);
    void drawNode(const Node& n, render::UiDrawList& list);
    Services* services() const;

    World& world_;
    std::vector<Canvas*> canvases_;
    /// Counts canvases added and removed (a canvas's cached nesting holds while it stays).
    int64_t canvasEpoch_ = 0;
    std::vector<Canvas*> order_;
    std::vector<Node> nodes_;
    std::vector<Deferred> deferred_;
    std::vector<Ref<Window>> transitions_;
    float primaryScale_ = 1.0f;
    Vec2 canvasSize_{0, 0};
    int64_t routedFrame_ = -1;
    /// Frame of the last layout, and whether routing the pointer since then may have changed
    /// the interface (a press, a drag, a release, a new hover): the frame update lays out
    /// again only then, so a frame lays out once.
    int64_t laidOutFrame_ = -1;
    bool changedSinceLayout_ = false;
    /// The layout a raycast made holds for further raycasts until the world ticks again.
    bool raycastLayoutCurrent_ = false;
    int64_t raycastFrame_ = -1;
    int64_t layoutsRun_ = 0;
    /// The text table's text scale, read at each layout.
    float textScale_ = 1.0f;
    bool captured_ = false;
    Ref<Selectable> pressSelectable_;
    Ref<ScrollView> pressScroll_;
    Ref<Joystick> pressJoystick_;
    Ref<Selectable> hovered_;
    Vec2 pressStart_{0, 0};
    bool scrolling_ = false;
    const render::SpriteRegistry* sprites_ = nullptr;
    render::ApproxTextMeasurer approxMeasurer_;
    const render::TextMeasurer* measurer_ = &approxMeasurer_;
};

}  // namespace engine::ui
