// The host bridge's result codes: the input is a run of records (operation, which, code) that
// make the game's calls to the host, have the host answer any callback it holds with any code
// (from 0..4 and far outside), run frames so queued answers are delivered, and end the world
// while answers are still on their way.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ads/sdk.h"
#include "engine/platform/headless.h"
#include "engine/scene/world.h"
#include "fuzz/fuzz_common.h"

namespace {

class HoldingBridge : public engine::NativeBridge {
  public:
    std::vector<std::shared_ptr<engine::NativeObject>> held;
    bool callStatic(const std::string&, const std::string&,
                    const std::vector<std::string>&) override {
        return true;
    }
    bool callStatic(const std::string&, const std::string&,
                    std::shared_ptr<engine::NativeObject> callback) override {
        if (held.size() < 64) held.push_back(std::move(callback));
        return true;
    }
};

struct Run {
    HoldingBridge bridge;
    engine::HeadlessScreen screen;
    engine::Services services;
    std::unique_ptr<engine::World> world;
    int delivered = 0;

    void newWorld() {
        world.reset();
        services.screen = &screen;
        services.nativeBridge = &bridge;
        world = std::make_unique<engine::World>();
        world->setServices(&services);
    }

    Pelko::AdCallback callback(uint8_t kind) {
        switch (kind % 4) {
            case 0:
                return [this](Pelko::AdState s) { check(s); };
            case 1:  // asks for the next video from inside the answer, as a retry would
                return [this](Pelko::AdState s) {
                    check(s);
                    if (s == Pelko::AdState::ERROR)
                        Pelko::Sdk::showVideo([this](Pelko::AdState t) { check(t); });
                };
            case 2:  // drops its own listener while it runs
                return [this](Pelko::AdState s) {
                    check(s);
                    if (bridge.held.empty()) return;
                    if (auto* cb = dynamic_cast<Pelko::NativeCallback*>(bridge.held.back().get()))
                        cb->setListener({});
                };
            default:
                return {};
        }
    }
    void check(Pelko::AdState s) {
        const auto code = static_cast<int32_t>(s);
        if (code < 0 || code > 4) std::abort();  // only the host's known states reach callers
        ++delivered;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run run;
    run.newWorld();
    int frames = 0;
    for (size_t i = 0; i + 6 <= size; i += 6) {
        const uint8_t op = data[i], which = data[i + 1];
        int32_t code;
        std::memcpy(&code, data + i + 2, sizeof code);
        switch (op % 8) {
            case 0:
                Pelko::Sdk::showVideo(run.callback(which));
                break;
            case 1:
                Pelko::Sdk::showInter(run.callback(which));
                break;
            case 2:
                if (which & 1)
                    Pelko::Sdk::showBanner(run.callback(which >> 1));
                else
                    Pelko::Sdk::showInterVideo();
                break;
            case 3:
            case 4:  // the host answers one of the callbacks it holds
                if (!run.bridge.held.empty())
                    run.bridge.held[which % run.bridge.held.size()]->onResult(code);
                break;
            case 5:
                if (++frames <= 256) run.world->step(1.0f / 60.0f);
                break;
            case 6:  // the run ends with answers queued; later answers have nowhere to go
                run.newWorld();
                break;
            default:
                Pelko::Sdk::hideBanner();
                break;
        }
    }
    run.world->step(1.0f / 60.0f);
    run.world.reset();
    return 0;
}
