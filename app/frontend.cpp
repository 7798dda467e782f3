#include "app/frontend.h"

namespace app {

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
