#include "engine/platform/headless.h"

#include <cstddef>

namespace engine {

void ScriptedInput::push(Kind kind, Vec2 position) {
    if (kind == Kind::Down && queuedDown_) kind = Kind::Move;
    if (kind == Kind::Up && !queuedDown_) kind = Kind::Move;
    if (waitingPress_) {
        // A press the full queue could not take yet: its moves follow it, and its release
        // takes both back out (a whole tap lost in the flood, like the taps before it).
        if (kind == Kind::Move) {
            *waitingPress_ = position;
        } else if (kind == Kind::Up) {
            waitingPress_.reset();
            queuedDown_ = false;
        }
        return;
    }
    if (kind == Kind::Move && !events_.empty() && events_.back().kind == Kind::Move) {
        events_.back().position = position;  // only the latest position between two edges
        return;
    }
    // Far more taps than frames: moves and whole taps are dropped until the queue drains; a
    // release always goes in, so the pointer never stays down, and the last press (a finger
    // still down when the flood ends) waits for room instead of being lost.
    if (events_.size() >= kQueueLimit && kind != Kind::Up) {
        if (kind == Kind::Down) {
            waitingPress_ = position;
            queuedDown_ = true;
        }
        return;
    }
    if (kind != Kind::Move) queuedDown_ = kind == Kind::Down;
    events_.push_back({kind, position});
}

void ScriptedInput::pointerDown(Vec2 position) {
    push(Kind::Down, position);
}

void ScriptedInput::pointerUp(Vec2 position) {
    push(Kind::Up, position);
}

void ScriptedInput::pointerMove(Vec2 position) {
    push(Kind::Move, position);
}

void ScriptedInput::setPointer(bool down, Vec2 position) {
    push(down ? Kind::Down : Kind::Up, position);
}

void ScriptedInput::beginFrame() {
    pressed_ = released_ = false;
    // Where this frame's stretch of the pointer's path begins: the last frame's position, or
    // the press that lands in this frame.
    Vec2 pathStart = position_;
    const auto farFromStart = [&](Vec2 at) {
        const Vec2 d = at - pathStart;
        return d.x * d.x + d.y * d.y > kPathSplitPixels * kPathSplitPixels;
    };
    bool dragged = false;  // the pointer went far along a drag in this frame
    size_t used = 0;
    for (; used < events_.size(); ++used) {
        const Event& e = events_[used];
        // What follows a release waits for the next frame: the release is reported where it
        // happened, and the next press gets a frame of its own.
        if (released_) break;
        // A drag's path is not folded into one frame: a press is reported where it landed
        // (the drag follows in the next frame), and the release of a drag waits for the frame
        // after it, so the joystick steers along a flick however slow the frames.
        if (e.kind == Kind::Move && held_ && farFromStart(e.position)) {
            if (pressed_) break;
            dragged = true;
        }
        if (e.kind == Kind::Up && dragged) break;
        if (e.kind == Kind::Down) {
            pressed_ = held_ = true;
            pathStart = e.position;
        } else if (e.kind == Kind::Up) {
            released_ = true;
            held_ = false;
        }
        position_ = e.position;
    }
    events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(used));
    if (waitingPress_ && events_.size() < kQueueLimit) {
        events_.push_back({Kind::Down, *waitingPress_});
        waitingPress_.reset();
    }
    back_ = backs_ > 0;
    if (back_) --backs_;
    touches_.clear();
    if (held_ || released_) touches_.push_back({0, position_, pressed_, released_});
}

void ScriptedInput::replay(const Consumed& frame) {
    pressed_ = frame.pressed;
    held_ = frame.held;
    released_ = frame.released;
    back_ = frame.back;
    position_ = frame.position;
    joystick_ = frame.joystick;
    touches_.clear();
    if (held_ || released_) touches_.push_back({0, position_, pressed_, released_});
}

}  // namespace engine
