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
    /// `hostMode` and `platform`: a replay takes them from the recording (a window's run has
    /// the overlay host and the desktop platform).
    explicit HeadlessFrontend(const InputScript* script = nullptr,
                              StandinHost::Mode hostMode = StandinHost::Mode::Immediate,
                              engine::RuntimePlatform platform = engine::RuntimePlatform::Headless)
        : script_(script), bridge_(hostMode), platform_(platform) {
        if (script_) player_.emplace(*script_);
    }
    bool init(engine::Services& services) override;
    bool beginFrame(engine::World& world, float& seconds) override;
    void endFrame(engine::World&) override {}
    engine::ScriptedInput& input() { return input_; }
    const ScriptPlayer* scriptPlayer() const override { return player_ ? &*player_ : nullptr; }
    engine::ScriptedInput* scriptedInput() override { return &input_; }
    StandinHost* standinHost() override { return &bridge_; }

  private:
    const InputScript* script_;
    std::optional<ScriptPlayer> player_;
    engine::HeadlessScreen screen_;
    engine::ScriptedInput input_;
    engine::RecordingVibration vibration_;
    engine::RecordingLinks links_;
    StandinHost bridge_;
    engine::RuntimePlatform platform_;
    engine::HeadlessAds ads_;
    float frameSeconds_ = 1.0f / 60.0f;
};

/// Set by SIGINT / SIGTERM; front ends end the loop through the normal quit path.
bool quitSignalled();
void installQuitSignals();

}  // namespace app
