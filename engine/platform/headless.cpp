#include "engine/platform/headless.h"

namespace engine {

void ScriptedInput::setPointer(bool down, Vec2 position) {
    wanted_ = down;
    position_ = position;
}

void ScriptedInput::beginFrame() {
    pressed_ = wanted_ && !held_;
    released_ = !wanted_ && held_;
    held_ = wanted_;
    touches_.clear();
    if (held_ || released_) touches_.push_back({0, position_, pressed_, released_});
}

}  // namespace engine
