// The headless front end: no window, no audio device; every frame is 1/60 s of game time (or
// 1/N s with DRIFTWOOD_HEADLESS_FPS=N, 1 to 240, for checks of frame-rate independence).
#pragma once

#include <memory>
#include <optional>

#include "app/frontend.h"
#include "app/host/standin_host.h"
#include "app/input_script.h"
#include "engine/platform/headless.h"

namespace app {

class HeadlessFrontend : public Frontend {
  public:
    explicit HeadlessFrontend(const InputScript* script = nullptr) : script_(script) {
        if (script_) player_.emplace(*script_);
    }
    bool init(engine::Services& services) override;
    bool beginFrame(engine::World& world, float& seconds) override;
    void endFrame(engine::World&) override {}
    engine::ScriptedInput& input() { return input_; }
    const ScriptPlayer* scriptPlayer() const override { return player_ ? &*player_ : nullptr; }

  private:
    const InputScript* script_;
    std::optional<ScriptPlayer> player_;
    engine::HeadlessScreen screen_;
    engine::ScriptedInput input_;
    engine::RecordingVibration vibration_;
    engine::RecordingLinks links_;
    StandinHost bridge_{StandinHost::Mode::Immediate};
    engine::HeadlessAds ads_;
    float frameSeconds_ = 1.0f / 60.0f;
};

/// Set by SIGINT / SIGTERM; front ends end the loop through the normal quit path.
bool quitSignalled();
void installQuitSignals();

}  // namespace app
