#include "app/desktop/touch_pointer.h"

#include "engine/platform/headless.h"

namespace app {

TouchPointer::Finger* TouchPointer::find(int64_t id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchPointer::down(int64_t id, engine::Vec2 position) {
    if (find(id)) {
        // The same finger again (events lost in between): it holds where it is now.
        move(id, position);
        return;
    }
    fingers_.push_back({id, position});
    if (!hasPrimary_) {
        hasPrimary_ = true;
        primary_ = id;
        input_->pointerDown(scaled(position));
    }
}

void TouchPointer::move(int64_t id, engine::Vec2 position) {
    Finger* f = find(id);
    if (!f) return;
    f->position = position;
    if (hasPrimary_ && id == primary_) input_->pointerMove(scaled(position));
}

void TouchPointer::up(int64_t id, engine::Vec2 position) {
    Finger* f = find(id);
    if (!f) return;
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    if (!hasPrimary_ || id != primary_) return;
    input_->pointerUp(scaled(position));
    hasPrimary_ = false;
    if (!fingers_.empty()) {
        // The longest-held finger still down takes over, as a press of its own.
        hasPrimary_ = true;
        primary_ = fingers_.front().id;
        input_->pointerDown(scaled(fingers_.front().position));
    }
}

}  // namespace app
