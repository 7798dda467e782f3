#include "app/headless/headless_frontend.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "app/autoplay/autoplay.h"
#include "engine/scene/world.h"

namespace app {

namespace {
std::atomic<bool> g_quit{false};
void onSignal(int) {
    g_quit = true;
}
}  // namespace

bool quitSignalled() {
    return g_quit.load();
}

void installQuitSignals() {
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

bool HeadlessFrontend::init(engine::Services& services) {
    provideServices(services, screen_, input_, vibration_, links_, bridge_, ads_,
                    engine::RuntimePlatform::Headless);
    // A replay of a window's run: the interface behaves as on that platform (hover).
    services.platform = platform_;
    // A slower or faster simulated clock shows whether a behaviour counts seconds or frames.
    if (const char* fps = std::getenv("DRIFTWOOD_HEADLESS_FPS"); fps && *fps) {
        char* end = nullptr;
        const long n = std::strtol(fps, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 240) frameSeconds_ = 1.0f / float(n);
    }
    return true;
}

bool HeadlessFrontend::beginFrame(engine::World& world, float& seconds) {
    if (quitSignalled()) return false;
    seconds = frameSeconds_;
    if (autoplay_)
        autoplay_->apply(world, input_);
    else if (player_)
        player_->apply(world, world.time().time, input_);
    input_.beginFrame();
    return true;
}

}  // namespace app
