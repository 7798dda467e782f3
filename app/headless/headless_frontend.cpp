#include "app/headless/headless_frontend.h"

#include <atomic>
#include <csignal>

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
    return true;
}

bool HeadlessFrontend::beginFrame(engine::World& world, float& seconds) {
    if (quitSignalled()) return false;
    seconds = 1.0f / 60.0f;
    if (autoplay_)
        autoplay_->apply(world, input_);
    else if (player_)
        player_->apply(world, world.time().time, input_);
    input_.beginFrame();
    return true;
}

}  // namespace app
