#include "ui/effects.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"

namespace ui {

void Destroy::DestroyObj(float delay) {
    startRoutine(CorDestroy(delay));
}

engine::Routine Destroy::CorDestroy(float delayValue) {
    co_await engine::WaitSeconds{delayValue};
    world().destroy(object());
}

void GIFSprite::start() {
    image = object()->getComponent<engine::ui::Image>();
}

void GIFSprite::update() {
    if (!batteryState) return;
    auto* target = image.get();
    if (!target || sprites.empty()) {
        // No frames: nothing to show, and the image is left as it is.
        return;
    }
    const double frames = std::floor(world().time().time * double(fps));
    const int64_t count = int64_t(sprites.size());
    int64_t k = 0;
    if (std::isfinite(frames) && std::abs(frames) < 9.0e15) k = int64_t(frames) % count;
    if (k < 0) k += count;  // a negative rate runs the frames backwards, never outside the list
    if (k == shown_ && target->sprite == sprites[size_t(k)]) return;
    shown_ = k;
    target->sprite = sprites[size_t(k)];
}

void FPSDisplay::update() {
    const engine::Time& t = world().time();
    if (t.time <= 0.0) return;  // no game time yet (or a stopped clock): nothing to average
    // The clock is a sum of single-precision frame deltas, a hair longer than the true time:
    // 600 frames of 1/60 s read 59.99999, which is an average of 60.
    const double rate = double(t.frameCount) / t.time * (1.0 + 1e-6);
    avgFrameRate = rate >= double(std::numeric_limits<int32_t>::max())
                       ? std::numeric_limits<int32_t>::max()
                       : int32_t(rate);
    auto* label = display_Text.get();
    if (!label || avgFrameRate == shownRate_) return;
    shownRate_ = avgFrameRate;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d FPS", int(avgFrameRate));
    label->setText(buffer);
}

}  // namespace ui
