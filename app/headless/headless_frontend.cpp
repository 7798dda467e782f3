#include "app/headless/headless_frontend.h"

#include <atomic>
#include <csignal>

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

void applyScript(const InputScript& script, double t, engine::ScriptedInput& input) {
    const InputStep* step = script.at(t);
    if (!step) {
        input.setPointer(false);
        input.setJoystick(std::nullopt);
        return;
    }
    input.setPointer(step->pointer);
    input.setJoystick(step->joystick);
}

bool HeadlessFrontend::init(engine::Services& services) {
    provideServices(services, screen_, input_, vibration_, links_, bridge_, ads_,
                    engine::RuntimePlatform::Headless);
    return true;
}

bool HeadlessFrontend::beginFrame(engine::World& world, float& seconds) {
    if (quitSignalled()) return false;
    seconds = 1.0f / 60.0f;
    if (script_) applyScript(*script_, world.time().time, input_);
    input_.beginFrame();
    return true;
}

}  // namespace app
