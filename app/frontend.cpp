#include "app/frontend.h"

#include "engine/scene/world.h"

namespace app {

void Frontend::setPaused(engine::World& world, bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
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
