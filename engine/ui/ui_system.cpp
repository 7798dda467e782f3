/*
 * Flattens the canvas trees into one list of nodes in drawing order, which hit-testing, animation
 * and drawing then share. A layout walks each top-level canvas depth first, handing the parent's
 * rect, transform, alpha and clip down to its children, and holds windows and overlays back until
 * the rest of their canvas is placed. Nodes keep raw pointers to objects and components, so they
 * only describe the tree as it was at the last layout. Routing needs a layout before it, and what
 * it changes (pressed flags, scroll offsets, clicks) shows in the nodes only after another. What
 * must outlive a layout, such as the pressed control, is held in Refs and tested for null at each
 * use.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"

namespace engine::ui {

using render::Affine2;
using render::UiCommand;
using render::UiRect;

namespace {

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Vec2 centre(const UiRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// The scaling is applied in the element's own space, before `t`, so the centre of `r` stays put.
// With x 100, w 200 and s 0.5 the centre stays at 200 and the left edge moves to 150.
Affine2 scaledAbout(const Affine2& t, const UiRect& r, float s) {
    return t * Affine2::aboutPivot(centre(r), 0.0f, {s, s});
}

render::FillMethod fillMethodOf(ImageFillMethod m) {
    switch (m) {
        case ImageFillMethod::Horizontal:
            return render::FillMethod::Horizontal;
        case ImageFillMethod::Vertical:
            return render::FillMethod::Vertical;
        case ImageFillMethod::Radial360:
            return render::FillMethod::Radial360;
    }
    return render::FillMethod::None;
}

/// The object's first live interface component of `kind` (found by kind, with no cast).
UiComponent* interfaceComponent(const SceneObject& o, UiKind kind) {
    // Disabled components are found too; only destroyed ones are passed over. A canvas below a
    // disabled canvas therefore still counts as nested. The cast is valid only after isInterface()
    // has been checked.
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (!c->destroyed() && c->isInterface() && static_cast<UiComponent*>(c)->uiKind() == kind)
            return static_cast<UiComponent*>(c);
    }
    return nullptr;
}

/// Whether a canvas sits on `o` or one of its ancestors (a canvas under it is nested in it).
bool canvasAtOrAbove(const SceneObject* o) {
    for (; o; o = o->parent())
        if (interfaceComponent(*o, UiKind::Canvas)) return true;
    return false;
}

void applyClip(UiCommand& cmd, bool clipped, const UiRect& clip) {
    if (!clipped) return;
    // A command that is already clipped keeps the overlap of both areas; otherwise its clip rect
    // is not in use yet and is simply replaced.
    cmd.clip = cmd.clipped ? cmd.clip.intersect(clip) : clip;
    cmd.clipped = true;
}

// Press pop: an under-damped spring toward the target scale (small overshoot on release).
constexpr float kSpringStiffness = 900.0f;
// For unit mass and this stiffness, critical damping would be 2 * sqrt(900) = 60. At 28 the ratio
// is about 0.47, which gives the overshoot; raising it to 60 or more removes it.
constexpr float kSpringDamping = 28.0f;

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    canvases_.reserve(8);
    order_.reserve(8);
    nodes_.reserve(256);
    deferred_.reserve(32);
    transitions_.reserve(8);
}

UiSystem::~UiSystem() = default;

Services* UiSystem::services() const {
    return &world_.services();
}

// --- registration ----------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas* canvas) {
    // Bumping the epoch drops the cached nesting of every canvas, since a new canvas may sit above
    // existing ones. The search keeps a canvas from being listed, and so laid out, twice.
    ++canvasEpoch_;
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
        canvases_.push_back(canvas);
}

void UiSystem::removeCanvas(Canvas* canvas) {
    ++canvasEpoch_;
    std::erase(canvases_, canvas);
}

void UiSystem::animate(Window* window) {
    // A window listed twice would be advanced twice per frame and finish its transition too early.
    for (const auto& w : transitions_)
        if (w.get() == window) return;
    transitions_.emplace_back(window);
}

void UiSystem::onObjectDestroyed(SceneObject&) {
    raycastLayoutCurrent_ = false;
}

void UiSystem::onComponentDestroyed(Component& component) {
    // Nodes hold raw component pointers, so the next raycast has to lay out again instead of
    // reusing them.
    raycastLayoutCurrent_ = false;
    if (component.isInterface() && static_cast<UiComponent&>(component).uiKind() == UiKind::Canvas)
        removeCanvas(static_cast<Canvas*>(&component));
}

// --- layout ----------------------------------------------------------------------------------

void UiSystem::layout() {
    // Every layout clears this flag, and raycast() sets it again after its own call. A layout made
    // for any other reason is thus not reused by raycasts.
    raycastLayoutCurrent_ = false;
    laidOutFrame_ = world_.time().frameCount;
    changedSinceLayout_ = false;
    textScale_ = TextTable::get().textScale();
    ++layoutsRun_;
    // Cleared before the early return, so that with no canvas left hit tests find nothing instead
    // of old nodes.
    nodes_.clear();
    if (canvases_.empty()) {
        canvasSize_ = {0, 0};
        return;
    }
    const Services& sv = *services();
    const Vec2 screen =
        sv.screen ? Vec2{float(sv.screen->width()), float(sv.screen->height())} : Vec2{0, 0};

    // Stable insertion sort by sorting order (no allocation).
    order_.assign(canvases_.begin(), canvases_.end());
    // The strict comparison keeps canvases of equal order in the order they were added: A(5),
    // B(0), C(5) becomes B, A, C.
    for (size_t i = 1; i < order_.size(); ++i) {
        Canvas* c = order_[i];
        size_t j = i;
        for (; j > 0 && order_[j - 1]->sortingOrder > c->sortingOrder; --j)
            order_[j] = order_[j - 1];
        order_[j] = c;
    }

    bool first = true;
    for (Canvas* c : order_) {
        if (!c->isActiveAndEnabled()) continue;
        SceneObject* o = c->object();
        // Nesting is looked up again only when a canvas came or went or the object's placement
        // version changed. A nested canvas is skipped here because the walk of the outer canvas
        // already reaches its object.
        if (c->nestedEpoch_ != canvasEpoch_ || c->nestedVersion_ != o->placementVersion()) {
            c->nested_ = canvasAtOrAbove(o->parent());
            c->nestedEpoch_ = canvasEpoch_;
            c->nestedVersion_ = o->placementVersion();
        }
        if (c->nested_) continue;
        // Without a usable screen size the canvas is laid out at its reference resolution, which
        // also keeps zeros out of the scale. The scale is recomputed only when one of its three
        // inputs has changed.
        const Vec2 s = screen.x > 0 && screen.y > 0 ? screen : c->referenceResolution;
        if (!(c->scaledFor_ == s) || !(c->scaledReference_ == c->referenceResolution) ||
            c->scaledMatch_ != c->matchWidthOrHeight) {
            c->scale_ = Canvas::computeScale(s, c->referenceResolution, c->matchWidthOrHeight);
            c->scaledFor_ = s;
            c->scaledReference_ = c->referenceResolution;
            c->scaledMatch_ = c->matchWidthOrHeight;
        }
        const float scale = c->scale_;
        c->size_ = s / scale;
        // The first active top-level canvas sets the pixel unit for all the others, and for the
        // pointer through screenToCanvas().
        if (first) {
            first = false;
            primaryScale_ = scale;
            canvasSize_ = c->size_;
        }
        Frame f;
        f.rect = {0, 0, c->size_.x, c->size_.y};
        // Node transforms of every canvas end up in the first canvas's pixels, so one pointer
        // position serves them all. With a primary scale of 2 and a scale of 3 here, rel is 1.5: x
        // = 100 in this canvas is x = 150 in the first.
        const float rel = scale / primaryScale_;
        f.transform = Affine2::scaling({rel, rel});
        deferred_.clear();
        visit(o, -1, f, true, false);
        visitLayer(0);
    }
    if (first) canvasSize_ = {0, 0};
}

void UiSystem::visitLayer(size_t begin) {
    const size_t end = deferred_.size();
    // Stable insertion sort by sorting order (no allocation).
    for (size_t i = begin + 1; i < end; ++i) {
        Deferred d = deferred_[i];
        size_t j = i;
        for (; j > begin && deferred_[j - 1].order > d.order; --j) deferred_[j] = deferred_[j - 1];
        deferred_[j] = d;
    }
    // Windows met while visiting an entry are appended past `end`, then placed and dropped before
    // the next entry. If A (order 0) holds B (order 9) and C has order 5, the result is A, B, C: a
    // nested window rises above its holder but not above the holder's later siblings.
    for (size_t i = begin; i < end; ++i) {
        // This has to be a copy: a push_back during the visit may move the vector's storage, and
        // visit() keeps using the frame by reference.
        const Deferred d = deferred_[i];  // visiting may grow the list
        const size_t nested = deferred_.size();
        visit(d.object, d.parent, d.frame, false, true);
        visitLayer(nested);
    }
    deferred_.resize(begin);
}

// Appends the node for `o` before visiting its children, so a parent's index is lower than those
// of its descendants and children draw on top. `root` marks the canvas object itself; `layer`
// marks a second visit, when a deferred window or overlay is really placed.
void UiSystem::visit(SceneObject* o, int parent, const Frame& pf, bool root, bool layer) {
    const int index = int(nodes_.size());
    Node n;
    n.object = o;
    n.parent = parent;
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        // Disabled components are ignored, so an object whose Window is disabled is placed as an
        // ordinary element. Of several enabled components of one kind, the first wins.
        if (c->destroyed() || !c->enabled() || !c->isInterface()) continue;
        auto* u = static_cast<UiComponent*>(c);
        switch (u->uiKind()) {
            case UiKind::RectTransform:
                if (!n.rectTransform) n.rectTransform = static_cast<RectTransform*>(u);
                break;
            case UiKind::Image:
                if (!n.image) n.image = static_cast<Image*>(u);
                break;
            case UiKind::Text:
                if (!n.text) n.text = static_cast<Text*>(u);
                break;
            case UiKind::Selectable:
                if (!n.selectable) n.selectable = static_cast<Selectable*>(u);
                break;
            case UiKind::ScrollView:
                if (!n.scroll) n.scroll = static_cast<ScrollView*>(u);
                break;
            case UiKind::VerticalLayout:
                if (!n.vertical) n.vertical = static_cast<VerticalLayout*>(u);
                break;
            case UiKind::Joystick:
                if (!n.joystick) n.joystick = static_cast<Joystick*>(u);
                break;
            case UiKind::Window:
                if (!n.window) n.window = static_cast<Window*>(u);
                break;
            case UiKind::Overlay:
                if (!n.overlay) n.overlay = static_cast<Overlay*>(u);
                break;
            case UiKind::Canvas:
            case UiKind::Other:
                break;
        }
    }
    if (!root && (n.window || n.overlay)) {
        if (!layer) {
            // Placed with the window layer, once the rest of the canvas has been visited.
            deferred_.push_back(
                {o, parent, n.window ? n.window->sortingOrder : n.overlay->sortingOrder, pf});
            return;
        }
        n.layer = true;
        n.modal = n.window ? n.window->modal : n.overlay->modal;
    }
    // A closing window fades out under the finger: what it covered takes presses at once.
    const bool inert = pf.inert || (n.window && !n.window->isOpen());
    // hitTest() stops at a modal node even if that node is no hit target, so clearing hitTarget
    // alone would leave a closing window blocking presses.
    if (inert) n.modal = false;

    // The canvas object fills the canvas whatever its RectTransform says, though that component
    // still receives the resulting rect further down.
    RectTransform* rt = root ? nullptr : n.rectTransform;
    if (rt && rt->culled) return;  // off screen: neither laid out nor drawn
    const UiRect& P = pf.rect;
    // Must run before rectIn(), which reads sizeDelta. The share of the height that comes from the
    // anchors is taken off: with content 300, parent height 400 and anchors 0 to 0.5, sizeDelta.y
    // becomes 300 - 200 = 100.
    if (n.vertical) {
        n.vertical->contentHeight_ = n.vertical->measure(*o);
        if (rt && n.vertical->fitContentHeight)
            rt->sizeDelta.y =
                n.vertical->contentHeight_ - P.h * (rt->anchorMax.y - rt->anchorMin.y);
    }

    UiRect rect = P;
    Vec2 pivotPos = centre(P);
    if (rt) {
        rect = rt->rectIn(P, &pivotPos);
        const Vec2 size{rect.w, rect.h};
        // A button of its own size grows with the texts it holds (the large text setting);
        // one stretched over its parent (a row of a list) keeps its place among its
        // neighbours, and its texts fit inside it.
        if (n.selectable && textScale_ != 1.0f && rt->anchorMin == rt->anchorMax) {
            rect.w = size.x * textScale_;
            rect.h = size.y * textScale_;
            rect.x = pivotPos.x - rect.w * rt->pivot.x;
            rect.y = pivotPos.y - rect.h * rt->pivot.y;
        }
    }
    // Only the content object itself is shifted; its descendants follow through its rect. The
    // viewport height was stored when the scroll view was visited, just before its children. With
    // content 1000 and viewport 400, maxScroll_ is 600, so a stale offset of 700 is cut to 600
    // when the content shrinks.
    if (!root && pf.scroll && o == pf.scrollContent) {
        ScrollView& sv = *pf.scroll;
        sv.contentHeight_ = std::max(0.0f, rect.h);
        sv.maxScroll_ = std::max(0.0f, sv.contentHeight_ - sv.viewportHeight_);
        sv.scroll_ = std::clamp(sv.scroll_, 0.0f, sv.maxScroll_);
        rect.y -= sv.scroll_;
        // The pivot moves along with the rect, or rotation and scale below would turn the content
        // about its unscrolled position.
        pivotPos.y -= sv.scroll_;
    }

    Affine2 t = pf.transform;
    if (rt) {
        const Quat q = o->localRotation();
        const Vec3 s = o->localScale();
        const bool rotated = !(q == Quat::identity());
        if (rotated || s.x != 1.0f || s.y != 1.0f)
            t = t * Affine2::aboutPivot(pivotPos, rotated ? q.eulerAngles().z : 0.0f, {s.x, s.y});
    }
    n.alpha = pf.alpha;
    if (n.window) {
        const float ws = n.window->visualScale();
        if (ws != 1.0f) t = scaledAbout(t, rect, ws);
        n.alpha *= n.window->visualAlpha();
    }
    // Like the window's scale, this goes into the transform the children inherit, so a button's
    // label and icon pop together with it.
    if (n.selectable && n.selectable->scale_ != 1.0f)
        t = scaledAbout(t, rect, n.selectable->scale_);

    n.rect = rect;
    n.transform = t;
    n.clipped = pf.clipped;
    n.clip = pf.clip;
    // Images and texts catch the pointer only if asked to; a selectable, scroll view or joystick
    // does so even without a graphic.
    n.hitTarget =
        !inert && ((n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget) ||
                   n.selectable || n.scroll || n.joystick);
    if (n.rectTransform) {
        n.rectTransform->rect_ = rect;
        n.rectTransform->transform_ = t;
        n.rectTransform->layoutFrame_ = world_.time().frameCount;
    }
    if (n.joystick) {
        n.joystick->area_ = rect;
        // A transform that cannot be inverted, for instance one with zero scale, falls back to
        // identity so that no mapping from an earlier layout lingers.
        if (!invert(t, n.joystick->toLocal_)) n.joystick->toLocal_ = Affine2::identity();
    }

    // Writes the children's anchors and offsets before they are visited, so they land in their
    // rows in this same pass. Inactive children take no room, whereas culled ones still advance
    // `y`, which keeps the rows below them in place.
    if (n.vertical) {
        const VerticalLayout& v = *n.vertical;
        const float padL = v.padding.x, padR = v.padding.z;
        float y = v.padding.y;
        for (SceneObject* child : o->children()) {
            if (!child->activeSelf()) continue;
            auto* crt =
                static_cast<RectTransform*>(interfaceComponent(*child, UiKind::RectTransform));
            if (!crt) continue;
            const float h = v.childHeight > 0 ? v.childHeight : crt->sizeDelta.y;
            crt->anchorMin.y = crt->anchorMax.y = 0.0f;
            crt->pivot.y = 0.0f;
            crt->anchoredPosition.y = y;
            crt->sizeDelta.y = h;
            if (v.expandChildWidth) {
                crt->anchorMin.x = 0.0f;
                crt->anchorMax.x = 1.0f;
                // Insets a fully stretched child by both paddings for any pivot. With a width of
                // 200, padL 10, padR 30 and pivot 0.5, the child is 160 wide and its offset is 10
                // - 20 = -10, which puts it from x = 10 to x = 170.
                crt->sizeDelta.x = -(padL + padR);
                crt->anchoredPosition.x = padL - (padL + padR) * crt->pivot.x;
            }
            y += h + v.spacing;
        }
    }

    Frame cf;
    cf.rect = rect;
    cf.transform = t;
    cf.alpha = n.alpha;
    cf.clipped = pf.clipped;
    cf.clip = pf.clip;
    cf.scroll = pf.scroll;
    cf.scrollContent = pf.scrollContent;
    cf.inert = inert;
    ScrollView* sv = n.scroll;
    if (sv) {
        // The clip is an axis-aligned box in canvas pixels, so a rotated scroll view clips to its
        // bounding box. Inside another scroll view the two areas are intersected, while drags in
        // this subtree go to the inner view.
        const UiRect bounds = transformedBounds(t, rect);
        cf.clip = pf.clipped ? pf.clip.intersect(bounds) : bounds;
        cf.clipped = true;
        cf.scroll = sv;
        cf.scrollContent =
            sv->content ? sv->content->object() : (o->childCount() > 0 ? o->child(0) : nullptr);
        sv->viewportHeight_ = rect.h;
        sv->contentHeight_ = -1.0f;  // set when the content is visited
    }

    // A floating joystick's base is hidden while no finger is on it.
    const SceneObject* hidden = nullptr;
    if (n.joystick && !n.joystick->baseVisible() && n.joystick->base)
        hidden = n.joystick->base->object();
    nodes_.push_back(n);
    for (SceneObject* child : o->children())
        if (child->activeSelf() && child != hidden) visit(child, index, cf, false, false);

    if (sv && sv->contentHeight_ < 0) {  // no (active) content
        sv->contentHeight_ = 0;
        sv->maxScroll_ = 0;
        sv->scroll_ = 0;
    }
}

// --- pointer ---------------------------------------------------------------------------------

bool UiSystem::pointerCapturedByInterface() const {
    // Routing is idempotent within a frame; asking early only does it sooner.
    const_cast<UiSystem*>(this)->ensureRouted();
    return captured_;
}

void UiSystem::ensureRouted() {
    // Pointer questions may come with no interface at all; then nothing is laid out and no press
    // counts as captured.
    if (canvases_.empty()) {
        captured_ = false;
        return;
    }
    if (routedFrame_ == world_.time().frameCount) return;
    layout();
    route();
}

void UiSystem::route() {
    // Marked before any handler runs: a click handler that asks whether the pointer is captured
    // must not start routing a second time.
    routedFrame_ = world_.time().frameCount;
    const Services& sv = *services();
    const Input* in = sv.input;
    if (!in) return;
    const Vec2 p = screenToCanvas(in->pointerPosition());
    const bool pressed = in->pointerPressed(), held = in->pointerHeld(),
               released = in->pointerReleased();
    const float dt = world_.time().unscaledDeltaTime;
    // A press, a release or a back action may change the interface; a held pointer only when
    // it moves a scroll view or presses or lets go of a control. A held joystick moves its
    // knob, which only the drawing's own layout shows.
    if (pressed || released) changedSinceLayout_ = true;
    // A press and a release seen in one frame run beginPress() and then endPress() at the same
    // point, so a very quick tap still clicks. A release without a press moves first, so the last
    // stretch of a drag counts.
    if (pressed) {
        beginPress(p);
    } else if (held || released) {
        movePress(p, dt);
    }
    if (released) endPress(p);
    // Cleared only on a frame without any press activity, so the flag still holds during the
    // release frame.
    if (!pressed && !held && !released) captured_ = false;
    if (in->backPressed() && closeTopWindow()) changedSinceLayout_ = true;

    Selectable* hover = nullptr;
    // Hover exists only on desktop and with no button down, so holding a press also removes the
    // hover from the control beneath.
    if (sv.platform == RuntimePlatform::Desktop && !held && !released) hover = selectableAt(p);
    if (hover != hovered_.get()) {
        changedSinceLayout_ = true;
        clearHover();
        if (hover) {
            hover->hovered_ = true;
            hovered_ = hover;
        }
    }
}

bool UiSystem::closeTopWindow() {
    // Nodes are in drawing order: the last open window is the top-most one.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        Window* w = it->window;
        // Asked afresh, because a click routed earlier in this frame may have closed or disabled
        // the window since the nodes were built.
        if (!w || !w->isOpen() || !w->isActiveAndEnabled()) continue;
        Button* close = w->closeButton.get();
        if (!close || !close->interactable || !close->isActiveAndEnabled()) return false;
        close->click();
        return true;
    }
    return false;
}

void UiSystem::clearHover() {
    if (Selectable* h = hovered_.get()) h->hovered_ = false;
    hovered_.reset();
}

int UiSystem::hitTest(Vec2 p, bool* blocked) const {
    if (blocked) *blocked = false;
    // From the top: a modal layer element comes after everything it covers and before its own
    // elements and the layers above it, so reaching it unhit means the press is blocked.
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        const Node& n = nodes_[size_t(i)];
        // The clip is tested in canvas pixels but the rect in the element's own space, through the
        // inverse transform, so rotated and scaled elements are hit exactly. An element whose
        // transform has no inverse cannot be hit.
        if (n.hitTarget && !(n.clipped && !n.clip.contains(p))) {
            Affine2 inv;
            if (invert(n.transform, inv) && n.rect.contains(inv.apply(p))) return i;
        }
        // Take a modal dialog at index 5 with a button at 7, over a button at 2. A press outside
        // both 7 and 5 ends here as blocked and never reaches 2; a press inside the dialog's own
        // catching rect returned above, unblocked.
        if (n.modal) {
            if (blocked) *blocked = true;
            return i;
        }
    }
    return -1;
}

// Climbs from the hit node to its ancestors. The nearest selectable or joystick wins, and a scroll
// view may be found further up, so a button in a list yields both and a drag can still become a
// scroll. Once a joystick is found, scroll views above it are ignored.
UiSystem::Handlers UiSystem::handlersOf(int node) const {
    Handlers h;
    for (int j = node; j >= 0; j = nodes_[size_t(j)].parent) {
        const Node& n = nodes_[size_t(j)];
        if (!h.selectable && !h.joystick) {
            if (n.selectable)
                h.selectable = n.selectable;
            else if (n.joystick)
                h.joystick = n.joystick;
        }
        if (!h.scroll && !h.joystick && n.scroll) h.scroll = n.scroll;
    }
    return h;
}

Selectable* UiSystem::selectableAt(Vec2 p) const {
    bool blocked = false;
    const int hit = hitTest(p, &blocked);
    return hit >= 0 && !blocked ? handlersOf(hit).selectable : nullptr;
}

SceneObject* UiSystem::raycast(Vec2 screenPoint) {
    // Raycasts between two of the world's ticks (a front end trying several points) share one
    // layout; the world's next tick or a destroyed object makes it stale.
    const int64_t frame = world_.time().frameCount;
    if (!raycastLayoutCurrent_ || raycastFrame_ != frame) layout();
    raycastLayoutCurrent_ = true;
    raycastFrame_ = frame;
    const int hit = hitTest(screenToCanvas(screenPoint));
    return hit >= 0 ? nodes_[size_t(hit)].object : nullptr;
}

void UiSystem::beginPress(Vec2 p) {
    // A press whose release was never seen is ended at a point far off every element, so its
    // controls are let go without a click.
    if (pressSelectable_ || pressScroll_ || pressJoystick_) endPress(Vec2{-1e9f, -1e9f});
    pressStart_ = p;
    scrolling_ = false;
    bool blocked = false;
    const int hit = hitTest(p, &blocked);
    // Set for blocked presses too: a tap beside a modal window does nothing in the interface, yet
    // must not reach gameplay either.
    captured_ = hit >= 0;
    if (hit < 0 || blocked) return;
    const Handlers h = handlersOf(hit);
    if (h.joystick) {
        captured_ = false;
        pressJoystick_ = h.joystick;
        h.joystick->pointerDown(h.joystick->toLocal_.apply(p));
        return;
    }
    if (h.selectable) {
        // The control is remembered even when it is not interactable; it then just does not look
        // pressed, and endPress() checks again before clicking.
        pressSelectable_ = h.selectable;
        h.selectable->pressed_ = h.selectable->interactable;
    }
    if (h.scroll) {
        pressScroll_ = h.scroll;
        // Touching a list that is still gliding stops it.
        h.scroll->velocity_ = 0;
    }
}

void UiSystem::movePress(Vec2 p, float dt) {
    if (Joystick* j = pressJoystick_.get()) {
        if (j->isActiveAndEnabled()) j->pointerDrag(j->toLocal_.apply(p));
        return;
    }
    ScrollView* sv = pressScroll_.get();
    // Passing the threshold turns the press into a scroll for good: the selectable is dropped, so
    // the release cannot click it.
    if (sv && !scrolling_ && (p - pressStart_).length() > sv->dragThreshold) {
        scrolling_ = true;
        sv->dragging_ = true;
        // Content keeps following the finger from where it went down.
        sv->dragStartScroll_ = sv->scroll_;
        sv->dragStartY_ = pressStart_.y;
        if (Selectable* s = pressSelectable_.get()) s->pressed_ = false;
        pressSelectable_.reset();
        changedSinceLayout_ = true;
    }
    // Moving the finger up scrolls further down: from offset 100, start y 300 and finger y 280,
    // the target is 100 + 20 = 120. The speed must be taken before scroll_ is overwritten. It is
    // smoothed: at 60 frames per second each frame blends in about a sixth of the latest speed.
    if (sv && scrolling_) {
        const float target =
            std::clamp(sv->dragStartScroll_ - (p.y - sv->dragStartY_), 0.0f, sv->maxScroll_);
        if (dt > 0) {
            const float instant = (target - sv->scroll_) / dt;
            sv->velocity_ = lerp(sv->velocity_, instant, std::min(1.0f, dt * 10.0f));
        }
        if (target != sv->scroll_) changedSinceLayout_ = true;
        sv->scroll_ = target;
    }
    if (Selectable* s = pressSelectable_.get()) {
        // Sliding off the control releases it, and sliding back presses it again, as long as no
        // scroll has begun.
        const bool pressedNow = s->interactable && selectableAt(p) == s;
        if (pressedNow != s->pressed_) changedSinceLayout_ = true;
        s->pressed_ = pressedNow;
    }
}

void UiSystem::endPress(Vec2 p) {
    Selectable* s = pressSelectable_.get();
    bool click = false;
    if (s) {
        click = s->interactable && s->isActiveAndEnabled() && selectableAt(p) == s;
        s->pressed_ = false;
    }
    if (ScrollView* sv = pressScroll_.get()) {
        sv->dragging_ = false;
        // Only a real drag on a view with inertia leaves speed behind for animateNodes() to carry
        // on.
        if (!scrolling_ || !sv->inertia) sv->velocity_ = 0;
    }
    if (Joystick* j = pressJoystick_.get()) j->pointerUp();
    pressSelectable_.reset();
    pressScroll_.reset();
    pressJoystick_.reset();
    scrolling_ = false;
    // Runs last, with all press state cleared, so a handler that changes the interface does not
    // meet a half-finished press.
    if (click) s->click();
}

// --- animation -------------------------------------------------------------------------------

void UiSystem::frameUpdate() {
    raycastLayoutCurrent_ = false;
    const float dt = world_.time().unscaledDeltaTime;
    if (!canvases_.empty()) {
        ensureRouted();
        // Again only when routing may have changed the interface.
        if (laidOutFrame_ != world_.time().frameCount || changedSinceLayout_) layout();
        // Scales and offsets changed here are not in the current nodes; the layout that draw()
        // makes picks them up.
        animateNodes(dt);
    } else {
        captured_ = false;
    }
    const int64_t frame = world_.time().frameCount;
    for (size_t i = 0; i < transitions_.size();) {
        Window* w = transitions_[i].get();
        if (!w || !w->advance(dt, frame)) {
            // The last entry takes the freed slot and `i` stays, so the moved window is still
            // advanced this frame. The order of transitions is not kept.
            transitions_[i] = transitions_.back();
            transitions_.pop_back();
        } else {
            ++i;
        }
    }
}

void UiSystem::animateNodes(float dt) {
    for (const Node& n : nodes_) {
        if (Selectable* s = n.selectable) {
            const float target = s->pressed_ ? s->pressScale : 1.0f;
            float scale = s->scale_, v = s->scaleVelocity_;
            if (scale != target || v != 0) {
                // Steps of at most 1/120 s keep this stiff spring stable, and the 0.1 s cap bounds
                // the work after a long frame. From scale 1 toward 0.9, the first full step gives
                // v = -0.75 and scale 0.99375.
                float remaining = std::min(dt, 0.1f);
                while (remaining > 0) {
                    const float h = std::min(remaining, 1.0f / 120.0f);
                    v += (kSpringStiffness * (target - scale) - kSpringDamping * v) * h;
                    scale += v * h;
                    remaining -= h;
                }
                // Snapping to the target ends the motion; otherwise the spring would creep on and
                // be integrated every frame.
                if (std::abs(target - scale) < 1e-4f && std::abs(v) < 1e-3f) {
                    scale = target;
                    v = 0;
                }
                s->scale_ = scale;
                s->scaleVelocity_ = v;
            }
            Image* g = s->targetGraphic ? s->targetGraphic.get() : n.image;
            if (g) {
                // Disabled beats pressed, and pressed beats hovered. The tint is multiplied with
                // the image's own colour when drawn, so that colour stays untouched.
                g->tint_ = !s->interactable ? s->disabledColor
                           : s->pressed_    ? s->pressedColor
                           : s->hovered_    ? s->hoverColor
                                            : s->normalColor;
            }
        }
        if (ScrollView* sv = n.scroll; sv && !sv->dragging_ && sv->velocity_ != 0) {
            if (!sv->inertia || dt <= 0) {
                if (!sv->inertia) sv->velocity_ = 0;
                // Skips nothing else, as scrolling is the last step for a node. On a frame with no
                // elapsed time an inertial view keeps its speed.
                continue;
            }
            sv->scroll_ += sv->velocity_ * dt;
            // The rate is the share of speed left after one second, whatever the frame rate: at
            // 0.25, half remains after 0.5 s. Below 1 pixel per second, or at either end, the
            // glide stops.
            sv->velocity_ *= std::pow(std::clamp(sv->decelerationRate, 0.0f, 1.0f), dt);
            if (std::abs(sv->velocity_) < 1.0f) sv->velocity_ = 0;
            if (sv->scroll_ <= 0 || sv->scroll_ >= sv->maxScroll_) {
                sv->scroll_ = std::clamp(sv->scroll_, 0.0f, sv->maxScroll_);
                sv->velocity_ = 0;
            }
        }
    }
}

// --- drawing ---------------------------------------------------------------------------------

void UiSystem::draw(render::UiDrawList& list) {
    layout();
    list.canvasSize = canvasSize_;
    // Each node sets its own transform on the list, so the caller's is put back afterwards.
    const Affine2 saved = list.transform();
    for (const Node& n : nodes_) drawNode(n, list);
    list.setTransform(saved);
}

void UiSystem::drawNode(const Node& n, render::UiDrawList& list) {
    // The shade comes before the overlay's own graphics and ignores its transform, so it covers
    // the whole first canvas while fading with the overlay.
    if (n.layer && n.overlay && n.overlay->dim.a > 0) {
        Color shade = n.overlay->dim;
        shade.a *= n.alpha;
        list.setTransform(Affine2::identity());
        list.rect(UiRect{0, 0, canvasSize_.x, canvasSize_.y}, shade, 0);
    }
    if (Image* img = n.image) {
        Color c = multiply(img->color, img->tint_);
        c.a *= n.alpha;
        render::UiFill fill;
        if (img->type == ImageType::Filled) {
            fill.method = fillMethodOf(img->fillMethod);
            fill.amount = img->fillAmount();
            // Clamped before narrowing, since a negative origin would otherwise wrap to a large
            // unsigned value.
            fill.origin = uint8_t(std::clamp(img->fillOrigin, 0, 3));
            fill.clockwise = img->fillClockwise;
        }
        // Beyond saving work, the size test keeps the aspect division below away from a zero
        // height.
        if (c.a > 0 && fill.amount > 0 && n.rect.w > 0 && n.rect.h > 0) {
            list.setTransform(n.transform);
            const render::SpriteId id = img->resolveSprite(sprites_);
            UiRect r = n.rect;
            UiCommand* cmd = nullptr;
            // The registry is dereferenced only for a real id, so resolveSprite() has to return
            // kNoSprite when sprites_ is null.
            if (id != render::kNoSprite) {
                const render::SpriteImage* si = sprites_->image(id);
                if (img->preserveAspect && img->type != ImageType::Sliced && si && si->width > 0 &&
                    si->height > 0) {
                    // Fits the sprite inside the rect and centres it. A 200 x 100 sprite in a 300
                    // x 100 rect is drawn 200 wide, shifted by 50; in a 100 x 100 rect it is 50
                    // high, shifted down by 25.
                    const float aspect = float(si->width) / float(si->height);
                    if (r.w / r.h > aspect) {
                        const float w = r.h * aspect;
                        r.x += (r.w - w) * 0.5f;
                        r.w = w;
                    } else {
                        const float h = r.w / aspect;
                        r.y += (r.h - h) * 0.5f;
                        r.h = h;
                    }
                }
                cmd = &list.sprite(r, id, c);
                cmd->sliced = img->type == ImageType::Sliced;
            } else {
                cmd = &list.rect(r, c, img->cornerRadius);
                cmd->outlineWidth = img->outlineWidth;
                cmd->outlineColor = img->outlineColor;
                // Outline and shadow have their own alpha, so each is faded too; otherwise they
                // would stay solid while a window fades out.
                cmd->outlineColor.a *= n.alpha;
                if (img->shadow > 0) {
                    cmd->shadowBlur = img->shadow;
                    cmd->shadowOffset = img->shadowOffset;
                    cmd->shadowColor = img->shadowColor;
                    cmd->shadowColor.a *= n.alpha;
                }
            }
            cmd->fill = fill;
            applyClip(*cmd, n.clipped, n.clip);
        }
    }
    if (Text* text = n.text; text && !text->text.empty()) {
        Color c = text->color;
        c.a *= n.alpha;
        if (c.a > 0) {
            list.setTransform(n.transform);
            float size = 0;
            // layout() receives the node's size and reports the font size through `size`, so it
            // must run before the command is added.
            const std::string_view lines = text->layout(*measurer_, n.rect.w, n.rect.h, size);
            UiCommand& cmd = list.text(n.rect, lines, size, c, text->hAlign(), text->vAlign());
            cmd.outlineWidth = text->outlineWidth;
            cmd.outlineColor = text->outlineColor;
            cmd.outlineColor.a *= n.alpha;
            applyClip(cmd, n.clipped, n.clip);
        }
    }
}

}  // namespace engine::ui
