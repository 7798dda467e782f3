/*
 * Turns real frame times into whole game ticks, sends live and recorded pauses through one shared
 * change check to the world, and points the services at the caller's platform objects.
 */
#include "app/frontend.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace app {

float FrameStep::next(double realSeconds) {
    // Written as a negation so that NaN also becomes 0.
    if (!(realSeconds > 0)) realSeconds = 0;
    const double wanted = std::min(realSeconds, kMaximum) + carry_;
    // Never a frame without time: a frame shorter than a tick takes one, and the next pays back.
    const double ticks = std::max(1.0, std::round(wanted / kTick));
    // May be negative: at 1/144 s, 6.67 ticks round to 7 and carry -0.33, so the next frame's 6.33
    // gives 6.
    carry_ = wanted - ticks * kTick;
    return float(ticks) / 960.0f;
}

void Frontend::setPaused(engine::World& world, bool paused) {
    // Live pauses are dropped during a replay; replayPause skips this check.
    if (replaying_) return;
    applyPause(world, paused);
}

void Frontend::replayPause(engine::World& world, bool paused) {
    applyPause(world, paused);
}

void Frontend::applyPause(engine::World& world, bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (pauseTap) pauseTap(paused);
    world.applicationPause(paused);
}

void provideServices(engine::Services& services, engine::Screen& screen, engine::Input& input,
                     engine::Vibration& vibration, engine::LinkOpener& links,
                     engine::NativeBridge& bridge, engine::AdService& ads,
                     engine::RuntimePlatform platform) {
    services.screen = &screen;
    services.input = &input;
    services.vibration = &vibration;
    services.links = &links;
    services.nativeBridge = &bridge;
    services.ads = &ads;
    services.platform = platform;
    services.headless = platform == engine::RuntimePlatform::Headless;
}

}  // namespace app
