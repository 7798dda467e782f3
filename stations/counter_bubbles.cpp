#include "stations/counter_bubbles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "frame/tags.h"
#include "stack/player_collectable.h"
#include "stations/screen_anchor.h"

namespace stations {

using engine::Vec2;
using engine::Vec3;
using engine::render::UiRect;

void CounterBubble::onEnable() {
    rect_ = getComponent<engine::ui::RectTransform>();
    anchor_ = getComponent<ScreenAnchor>();
    canvas_ = object()->getComponentInParent<engine::ui::Canvas>();
    shift_ = {0, 0};
    placed_ = false;
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->add(this);
}

void CounterBubble::onDisable() {
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->remove(this);
}

void BubbleKeepOut::onEnable() {
    areaCache_.clear();
    rowCache_.clear();
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->add(this);
}

void BubbleKeepOut::onDisable() {
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->remove(this);
}

void CounterBubbleLayout::add(BubbleKeepOut* k) {
    if (std::find(keepOuts_.begin(), keepOuts_.end(), k) == keepOuts_.end()) keepOuts_.push_back(k);
}

void CounterBubbleLayout::remove(BubbleKeepOut* k) {
    keepOuts_.erase(std::remove(keepOuts_.begin(), keepOuts_.end(), k), keepOuts_.end());
}

// A bubble listed twice would get two slots at the same place, and these would push each other
// apart.
void CounterBubbleLayout::add(CounterBubble* b) {
    if (std::find(bubbles_.begin(), bubbles_.end(), b) == bubbles_.end()) bubbles_.push_back(b);
}

void CounterBubbleLayout::remove(CounterBubble* b) {
    bubbles_.erase(std::remove(bubbles_.begin(), bubbles_.end(), b), bubbles_.end());
}

namespace {

/// Canvas point where the main camera sees `p`; false behind the camera.
bool project(const engine::Camera& camera, Vec3 p, Vec2 canvasSize, Vec2& out) {
    Vec2 ndc{0, 0};
    if (!camera.worldToNdc(p, ndc)) return false;
    // The vertical axis is flipped, since canvas y grows downward. On a 720 by 1280 canvas, NDC
    // (0, 0) gives (360, 640) and NDC y = 1 gives 0, the top edge.
    out = {(ndc.x * 0.5f + 0.5f) * canvasSize.x, (0.5f - ndc.y * 0.5f) * canvasSize.y};
    return true;
}

// The comparisons are strict, so rectangles that merely touch do not overlap.
bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

UiRect grown(const UiRect& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

constexpr float kGap = CounterBubbleLayout::kGap;
constexpr float kHudGap = CounterBubbleLayout::kHudGap;

}  // namespace

namespace {

/// Free of every rectangle in `near` (a hair of rounding allowed: flush is free).
bool isFree(const UiRect& r, const std::vector<UiRect>& near) {
    constexpr float kFlush = 0.01f;
    const UiRect in{r.x + kFlush, r.y + kFlush, r.w - 2 * kFlush, r.h - 2 * kFlush};
    for (const UiRect& o : near)
        if (overlaps(in, o)) return false;
    return true;
}

/// The rectangles bubbles keep clear of, bucketed in a uniform grid over the safe area: a bubble
/// is compared only with what lies in the cells it can reach, so a crowded island costs about its
/// bubbles' number, not its number squared. (Rectangles past the area fall in its edge cells.)
class ObstacleGrid {
  public:
    static constexpr float kCell = 128.0f;

    void reset(const UiRect& area) {
        origin_ = {area.x, area.y};
        cols_ = std::clamp(int(std::ceil(area.w / kCell)), 1, 64);
        rows_ = std::clamp(int(std::ceil(area.h / kCell)), 1, 64);
        cells_.resize(size_t(cols_ * rows_));
        for (auto& c : cells_) c.clear();
        rects_.clear();
        stamps_.clear();
    }

    void add(const UiRect& r) {
        const auto index = uint32_t(rects_.size());
        rects_.push_back(r);
        stamps_.push_back(stamp_);
        forCells(r, [&](std::vector<uint32_t>& cell) { cell.push_back(index); });
    }

    /// Every rectangle overlapping `r`, once each, into `out`.
    void overlapping(const UiRect& r, std::vector<UiRect>& out) {
        ++stamp_;
        forCells(r, [&](const std::vector<uint32_t>& cell) {
            for (uint32_t i : cell) {
                if (stamps_[i] == stamp_) continue;
                stamps_[i] = stamp_;
                if (overlaps(rects_[i], r)) out.push_back(rects_[i]);
            }
        });
    }

  private:
    template <class F>
    void forCells(const UiRect& r, F&& f) {
        const auto col = [&](float x) {
            return std::clamp(int(std::floor((x - origin_.x) / kCell)), 0, cols_ - 1);
        };
        const auto row = [&](float y) {
            return std::clamp(int(std::floor((y - origin_.y) / kCell)), 0, rows_ - 1);
        };
        const int c0 = col(r.x), c1 = col(r.right()), r0 = row(r.y), r1 = row(r.bottom());
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) f(cells_[size_t(y * cols_ + x)]);
    }

    Vec2 origin_{0, 0};
    int cols_ = 1, rows_ = 1;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<UiRect> rects_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
};

/// A place for one side of a bubble and what moving there costs.
struct Choice {
    float cost, at;
    bool operator<(const Choice& o) const { return cost != o.cost ? cost < o.cost : at < o.at; }
    bool operator==(const Choice& o) const { return cost == o.cost && at == o.at; }
};

/// The choices cheapest first, each once.
void sortChoices(std::vector<Choice>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// Each bubble in turn takes the free place nearest its anchor. The nearest free place of a
// rectangle among rectangles lies with each side at its own place, flush against a side of
// something in its way (a HUD area, the islander, a bubble placed before it) or against the safe
// edge: the search tries those places, first among what lies near, then ever farther until the
// whole safe area is searched. The place it had last frame weighs in, so two equal choices do not
// flicker. A bubble with no free place left anywhere is hidden for the frame.
void placeBubbles(std::vector<BubbleSlot>& slots, const std::vector<UiRect>& keepOuts,
                  const UiRect& player, const UiRect& safe) {
    thread_local ObstacleGrid obstacles;
    thread_local std::vector<UiRect> near;
    thread_local std::vector<Choice> xs, ys;
    obstacles.reset(safe);
    for (const UiRect& k : keepOuts) obstacles.add(grown(k, kHudGap));
    if (player.w > 0 || player.h > 0) obstacles.add(grown(player, kGap));
    for (BubbleSlot& s : slots) {
        s.hidden = false;
        if (!s.onScreen) continue;
        const UiRect base = s.base;
        const float x0 = safe.x, x1 = std::max(safe.x, safe.right() - base.w);
        const float y0 = safe.y, y1 = std::max(safe.y, safe.bottom() - base.h);
        // A place costs its distance from the anchor and half its distance from last frame's.
        const auto inX = [&](float x) {
            if (base.w <= safe.w) x = std::clamp(x, x0, x1);
            return Choice{std::abs(x - base.x) + 0.5f * std::abs(x - base.x - s.previous.x), x};
        };
        const auto inY = [&](float y) {
            if (base.h <= safe.h) y = std::clamp(y, y0, y1);
            return Choice{std::abs(y - base.y) + 0.5f * std::abs(y - base.y - s.previous.y), y};
        };
        bool found = false;
        UiRect chosen = base;
        for (float reach = base.w + base.h;; reach *= 2.0f) {
            const UiRect search = grown(base, reach);
            // What a place found in `search` can touch.
            const UiRect touch{search.x - base.w, search.y - base.h, search.w + 2 * base.w,
                               search.h + 2 * base.h};
            near.clear();
            xs.assign({inX(base.x), inX(base.x + s.previous.x), inX(x0), inX(x1)});
            ys.assign({inY(base.y), inY(base.y + s.previous.y), inY(y0), inY(y1)});
            obstacles.overlapping(touch, near);
            for (const UiRect& o : near) {
                xs.push_back(inX(o.x - base.w));
                xs.push_back(inX(o.right()));
                ys.push_back(inY(o.y - base.h));
                ys.push_back(inY(o.bottom()));
            }
            sortChoices(xs);
            sortChoices(ys);
            // Cheapest first: once the cheapest left cannot beat the best found, stop.
            float best = std::numeric_limits<float>::max();
            for (const Choice& x : xs) {
                if (x.cost + ys.front().cost >= best) break;
                for (const Choice& y : ys) {
                    const float cost = x.cost + y.cost;
                    if (cost >= best) break;
                    const UiRect r{x.at, y.at, base.w, base.h};
                    if (!overlaps(r, search) || !isFree(r, near)) continue;
                    best = cost, chosen = r, found = true;
                    break;
                }
            }
            const bool coversSafe = search.x <= safe.x && search.y <= safe.y &&
                                    search.right() >= safe.right() &&
                                    search.bottom() >= safe.bottom();
            if (found || coversSafe) break;
        }
        if (!found) {
            s.hidden = true;
            s.goal = s.previous;
            continue;
        }
        s.goal = {chosen.x - base.x, chosen.y - base.y};
        obstacles.add(grown(chosen, kGap * 0.5f));
    }
}

UiRect CounterBubbleLayout::playerRect(Vec2 canvasSize) {
    engine::SceneObject* player = player_.get();
    if (!player || !player->activeInHierarchy()) {
        player = world_.findWithTag(frame::Tags::PlayerTag);
        player_ = engine::Ref<engine::SceneObject>(player);
        playerStack_ = player ? player->getComponent<stack::PlayerCollectable>() : nullptr;
    }
    engine::Camera* camera = engine::Camera::main(world_);
    if (!player || !camera || !player->activeInHierarchy()) return {};
    // The islander's body, and the stack on its back up to its top item.
    constexpr float kHeight = 2.0f, kRadius = 0.45f;
    const Vec3 feet = player->position();
    Vec3 points[8];
    int n = 0;
    const Vec3 side = camera->object()->right() * kRadius;
    points[n++] = feet - side;
    points[n++] = feet + side;
    points[n++] = feet + Vec3{0, kHeight, 0} - side;
    points[n++] = feet + Vec3{0, kHeight, 0} + side;
    if (const stack::PlayerCollectable* stack = playerStack_.get()) {
        if (engine::SceneObject* parent = stack->StackParent.get()) {
            const size_t items = parent->children().size();
            if (items > 0) {
                const Vec3 base = parent->position();
                const float top = float(std::min<size_t>(items, 10)) * 0.32f + 0.3f;
                points[n++] = base - side;
                points[n++] = base + side;
                points[n++] = base + parent->up() * top - side;
                points[n++] = base + parent->up() * top + side;
            }
        }
    }
    UiRect r{};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 s;
        if (!project(*camera, points[i], canvasSize, s)) continue;
        if (!any) {
            x0 = x1 = s.x;
            y0 = y1 = s.y;
            any = true;
        }
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    if (any) r = {x0, y0, x1 - x0, y1 - y0};
    return r;
}

UiRect CounterBubbleLayout::safeArea(Vec2 canvasSize) const {
    UiRect safe{0, 0, canvasSize.x, canvasSize.y};
    if (const engine::Screen* screen = world_.services().screen) {
        const float w = float(screen->width()), h = float(screen->height());
        if (w > 0 && h > 0) {
            const engine::SafeArea a = screen->safeArea();
            safe = {a.x / w * canvasSize.x, a.y / h * canvasSize.y, a.width / w * canvasSize.x,
                    a.height / h * canvasSize.y};
        }
    }
    return grown(safe, -kGap);
}

void CounterBubbleLayout::gatherKeepOuts(Vec2 canvasSize) {
    areas_.clear();
    // Looked up only when a keep-out's areas or a row's children change.
    const auto areaOf = [](const engine::SceneObject* o) -> BubbleKeepOut::Area {
        if (!o) return {};
        return {o->getComponent<engine::ui::RectTransform>(),
                o->getComponentInParent<engine::ui::Canvas>()};
    };
    auto addArea = [&](const BubbleKeepOut::Area& area) {
        const engine::ui::RectTransform* rect = area.rect.get();
        const engine::ui::Canvas* canvas = area.canvas.get();
        if (!rect || !canvas || rect->culled || rect->layoutFrame() < 0 ||
            !rect->object()->activeInHierarchy())
            return;
        // Every canvas covers the whole screen: a share of one is the same share of another.
        const Vec2 from = canvas->size();
        if (from.x <= 0 || from.y <= 0) return;
        const UiRect r = rect->canvasRect();
        const float sx = canvasSize.x / from.x, sy = canvasSize.y / from.y;
        if (r.w > 0 && r.h > 0) areas_.push_back({r.x * sx, r.y * sy, r.w * sx, r.h * sy});
    };
    for (BubbleKeepOut* k : keepOuts_) {
        if (k->areaCache_.size() != k->areas.size()) {
            k->areaCache_.clear();
            for (const auto& area : k->areas) {
                const engine::ui::RectTransform* rect = area.get();
                k->areaCache_.push_back(areaOf(rect ? rect->object() : nullptr));
            }
        }
        for (const BubbleKeepOut::Area& area : k->areaCache_) addArea(area);
        k->rowCache_.resize(k->rows.size());
        for (size_t i = 0; i < k->rows.size(); ++i) {
            const engine::SceneObject* o = k->rows[i].get();
            if (!o || !o->activeInHierarchy()) continue;
            BubbleKeepOut::Row& row = k->rowCache_[i];
            const auto& children = o->children();
            // (A child lost since, even one whose place a new child took, is looked up again.)
            const bool lost =
                std::any_of(row.areas.begin(), row.areas.end(),
                            [](const BubbleKeepOut::Area& a) { return !a.rect.get(); });
            if (lost || !std::equal(children.begin(), children.end(), row.children.begin(),
                                    row.children.end())) {
                row.children.assign(children.begin(), children.end());
                row.areas.clear();
                for (const engine::SceneObject* child : children)
                    row.areas.push_back(areaOf(child));
            }
            for (const BubbleKeepOut::Area& area : row.areas) addArea(area);
        }
    }
}

void CounterBubbleLayout::lateUpdate() {
    if (bubbles_.empty()) return;
    engine::Camera* camera = engine::Camera::main(world_);
    if (!camera) return;
    slots_.clear();
    placing_.clear();
    Vec2 canvasSize{720, 1280};
    for (CounterBubble* b : bubbles_) {
        engine::ui::RectTransform* rect = b->rect_.get();
        const ScreenAnchor* anchor = b->anchor_.get();
        const engine::ui::Canvas* canvas = b->canvas_.get();
        engine::SceneObject* target = anchor ? anchor->target.get() : nullptr;
        if (!rect || !canvas || !target) continue;
        if (rect->culled) {  // off the screen: it takes its place at once when it comes back
            b->placed_ = false;
            continue;
        }
        canvasSize = canvas->size();
        Vec2 at;
        if (!project(*camera, target->position() + anchor->offset, canvasSize, at)) continue;
        const Vec2 size = rect->sizeDelta;
        const UiRect card{at.x - rect->pivot.x * size.x, at.y - rect->pivot.y * size.y, size.x,
                          size.y};
        UiRect base = card;
        if (const engine::ui::RectTransform* caption = b->caption.get();
            caption && caption->object()->activeInHierarchy()) {
            const UiRect c = caption->rectIn({0, 0, size.x, size.y});
            const float left = std::min(0.0f, c.x), top = std::min(0.0f, c.y);
            const float right = std::max(size.x, c.x + c.w), bottom = std::max(size.y, c.y + c.h);
            base = {card.x + left, card.y + top, right - left, bottom - top};
        }
        slots_.push_back(
            {base, {0, 0}, b->placed_ ? b->goal_ : Vec2{0, 0}, b->station.get(), true});
        slots_.back().card = Vec2{card.x - base.x, card.y - base.y};
        placing_.push_back(b);
    }
    const UiRect safe = safeArea(canvasSize);
    // Any part of it on the screen shows it: then it shows whole.
    const UiRect screen{0, 0, canvasSize.x, canvasSize.y};
    for (BubbleSlot& s : slots_) s.onScreen = overlaps(s.base, screen);
    gatherKeepOuts(canvasSize);
    placeBubbles(slots_, areas_, playerRect(canvasSize), safe);
    const float k = engine::clamp01(kEaseRate * world_.time().deltaTime);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const BubbleSlot& s = slots_[i];
        CounterBubble& b = *placing_[i];
        b.goal_ = s.goal;
        // Coming onto the screen it shows at its place at once, never cut on its way in.
        if (s.onScreen && !b.shown_) b.placed_ = false;
        b.shown_ = s.onScreen && !s.hidden;
        if (!b.placed_) {
            b.shift_ = s.goal;
        } else {
            // Eases in, but never slower than kFollowRate: a bubble sliding along the HUD as
            // the camera pans keeps up with its place.
            const Vec2 d = s.goal - b.shift_;
            const float len = d.length();
            const float step = std::max(len * k, kFollowRate * world_.time().deltaTime);
            b.shift_ = len <= step ? s.goal : b.shift_ + d * (step / len);
        }
        b.placed_ = true;
        engine::ui::RectTransform* rect = b.rect_.get();
        // Its anchor shows it again next frame, when there may be room.
        if (s.hidden) rect->culled = true;
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->anchoredPosition = Vec2{s.base.x + s.card.x + rect->pivot.x * rect->sizeDelta.x,
                                      s.base.y + s.card.y + rect->pivot.y * rect->sizeDelta.y} +
                                 b.shift_;
    }
}

}  // namespace stations
