#include "stations/counter_bubbles.h"

#include <algorithm>
#include <cmath>
#include <functional>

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
    shift_ = {0, 0};
    placed_ = false;
    rect_ = getComponent<engine::ui::RectTransform>();
    anchor_ = getComponent<ScreenAnchor>();
    canvas_ = object()->getComponentInParent<engine::ui::Canvas>();
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->add(this);
}

void CounterBubble::onDisable() {
    if (auto* layout = world().system<CounterBubbleLayout>()) layout->remove(this);
}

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
    out = {(ndc.x * 0.5f + 0.5f) * canvasSize.x, (0.5f - ndc.y * 0.5f) * canvasSize.y};
    return true;
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

UiRect moved(const UiRect& r, Vec2 d) {
    return {r.x + d.x, r.y + d.y, r.w, r.h};
}

}  // namespace

UiRect CounterBubbleLayout::playerRect(Vec2 canvasSize) {
    engine::SceneObject* player = player_.get();
    if (!player || !player->activeInHierarchy()) {
        player = world_.findWithTag(frame::Tags::PlayerTag);
        player_ = engine::Ref<engine::SceneObject>(player);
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
    if (auto* stack = player->getComponent<stack::PlayerCollectable>()) {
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

void CounterBubbleLayout::lateUpdate() {
    if (bubbles_.empty()) return;
    engine::Camera* camera = engine::Camera::main(world_);
    if (!camera) return;
    slots_.clear();
    Vec2 canvasSize{720, 1280};
    for (CounterBubble* b : bubbles_) {
        auto* rect = b->rect_.get();
        auto* anchor = b->anchor_.get();
        auto* canvas = b->canvas_.get();
        engine::SceneObject* target = anchor ? anchor->target.get() : nullptr;
        if (!rect || !canvas || !target) continue;
        canvasSize = canvas->size();
        Vec2 at;
        if (!project(*camera, target->position() + anchor->offset, canvasSize, at)) continue;
        const Vec2 size = rect->sizeDelta;
        const UiRect base{at.x - rect->pivot.x * size.x, at.y - rect->pivot.y * size.y, size.x,
                          size.y};
        slots_.push_back({b, base, {0, 0}, b->station.get(), rect, uint32_t(slots_.size())});
    }
    // Only bubbles of one station are kept apart: the slots go station by station (in their
    // order within a station), and each station's bubbles are compared among themselves only.
    std::sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
        if (a.station != b.station) return std::less<>()(a.station, b.station);
        return a.order < b.order;
    });
    const UiRect player = playerRect(canvasSize);
    const bool hasPlayer = player.w > 0 || player.h > 0;
    // A few rounds settle the small groups a station has (two or three bubbles).
    for (int round = 0; round < 4; ++round) {
        for (size_t begin = 0, end = 0; begin < slots_.size(); begin = end) {
            end = begin + 1;
            while (end < slots_.size() && slots_[end].station == slots_[begin].station) ++end;
            if (!slots_[begin].station) continue;
            for (size_t i = begin; i < end; ++i)
                for (size_t j = i + 1; j < end; ++j) {
                    Slot& a = slots_[i];
                    Slot& b = slots_[j];
                    const UiRect ra = moved(a.base, a.goal), rb = moved(b.base, b.goal);
                    if (!overlaps(ra, rb)) continue;
                    // Apart sideways, each by half; the one further left goes left.
                    const bool aLeft = ra.x + ra.w * 0.5f <= rb.x + rb.w * 0.5f;
                    const float need = aLeft ? ra.right() + kGap - rb.x : rb.right() + kGap - ra.x;
                    a.goal.x += aLeft ? -need * 0.5f : need * 0.5f;
                    b.goal.x += aLeft ? need * 0.5f : -need * 0.5f;
                }
        }
        if (!hasPlayer) continue;
        const UiRect keepOut{player.x - kGap, player.y - kGap, player.w + 2 * kGap,
                             player.h + 2 * kGap};
        for (Slot& s : slots_) {
            const UiRect r = moved(s.base, s.goal);
            if (overlaps(r, keepOut)) s.goal.y += keepOut.y - r.bottom();  // up, over the head
        }
    }
    const float k = engine::clamp01(kEaseRate * world_.time().deltaTime);
    for (Slot& s : slots_) {
        CounterBubble& b = *s.bubble;
        b.shift_ = b.placed_ ? b.shift_ + (s.goal - b.shift_) * k : s.goal;
        b.placed_ = true;
        engine::ui::RectTransform* rect = s.rect;
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->anchoredPosition =
            Vec2{s.base.x + rect->pivot.x * s.base.w, s.base.y + rect->pivot.y * s.base.h} +
            b.shift_;
    }
}

}  // namespace stations
