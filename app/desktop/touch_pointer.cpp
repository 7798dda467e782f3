#include "app/desktop/touch_pointer.h"

namespace app {

TouchPointer::Finger* TouchPointer::find(int64_t id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchPointer::down(int64_t id, engine::Vec2 position) {
    if (Finger* f = find(id)) {
        // The same finger again (events lost in between): it holds where it is now.
        f->position = position;
        f->lifted = false;
        return;
    }
    fingers_.push_back({id, position, false});
}

void TouchPointer::move(int64_t id, engine::Vec2 position) {
    if (Finger* f = find(id); f && !f->lifted) f->position = position;
}

void TouchPointer::up(int64_t id, engine::Vec2 position) {
    Finger* f = find(id);
    if (!f) return;
    if (!hasPrimary_ || id == primary_) {
        // Kept until a frame reports its release (a finger that lifts before any frame saw it
        // still presses first).
        f->position = position;
        f->lifted = true;
    } else {
        fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    }
}

TouchPointer::State TouchPointer::frame() {
    if (!hasPrimary_) {
        if (fingers_.empty()) return {};
        hasPrimary_ = true;
        primary_ = fingers_.front().id;
        reportedDown_ = false;
    }
    Finger* f = find(primary_);
    if (f->lifted && reportedDown_) {
        const engine::Vec2 at = f->position;
        fingers_.erase(fingers_.begin() + (f - fingers_.data()));
        hasPrimary_ = false;
        reportedDown_ = false;
        return {true, false, at};
    }
    // Down (also a touch that already lifted before its first frame: pressed now, released next).
    reportedDown_ = true;
    return {true, true, f->position};
}

}  // namespace app
