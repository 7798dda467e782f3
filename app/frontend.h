// A front end drives the game: it supplies the platform services, the frame's real time and
// input, and presents the frame. The headless one runs on a simulated clock.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/platform/services.h"

namespace engine {
class World;
class ScriptedInput;
}  // namespace engine

namespace app {

class Autoplay;
class ScriptPlayer;
class StandinHost;

/// The game time step of each frame of a front end on a real clock: the frame's real seconds
/// in whole ticks of 1/960 s (what is rounded off is carried to the next frame, so the game
/// keeps the real pace), at most a third of a second (a stalled frame does not rush the game
/// on). A steady display's frames then take the same step, which a recording keeps as one run.
class FrameStep {
  public:
    static constexpr double kTick = 1.0 / 960.0;
    static constexpr double kMaximum = 1.0 / 3.0;
    float next(double realSeconds);

  private:
    double carry_ = 0;
};

class Frontend {
  public:
    virtual ~Frontend() = default;
    /// The demo player steers instead of a finger or a script (null: none).
    void setAutoplay(Autoplay* autoplay) { autoplay_ = autoplay; }
    virtual bool init(engine::Services& services) = 0;
    /// Pumps platform events; returns false when the player or the system asked to quit.
    /// `seconds` receives the real time of the frame to run.
    virtual bool beginFrame(engine::World& world, float& seconds) = 0;
    /// Draws and presents the frame just run.
    virtual void endFrame(engine::World& world) = 0;
    virtual void shutdown() {}
    /// Adds the front end's own figures to the run's report (called at quit, before shutdown).
    virtual void fillReport(nlohmann::json&) const {}
    /// After a failed init: one line saying why (without the program name).
    const std::string& error() const { return error_; }
    /// The player of the --input script, if one plays.
    virtual const ScriptPlayer* scriptPlayer() const { return nullptr; }
    /// The input the frames consume (a recording notes it, a replay puts the recorded one in
    /// its place).
    virtual engine::ScriptedInput* scriptedInput() { return nullptr; }
    /// The stand-in for the phone's host, where the front end has one.
    virtual StandinHost* standinHost() { return nullptr; }
    /// Writes the world as it stands to the --screenshot file (a window only); false when it
    /// cannot.
    virtual bool writeScreenshot(engine::World&) { return false; }
    /// A replay: the player's own mouse, fingers, keys and the window's pauses are left out
    /// (the recording brings them); replayPause applies a recorded pause.
    void setReplaying(bool replaying) { replaying_ = replaying; }
    bool replaying() const { return replaying_; }
    void replayPause(engine::World& world, bool paused);
    /// A recording run: told of each change of the application-pause state.
    std::function<void(bool)> pauseTap;
    /// The application-pause path (window hidden or page hidden): tells the world once per
    /// change, whoever reports it.
    void setPaused(engine::World& world, bool paused);
    /// The platform's back action reported from outside the front end's own events (the
    /// browser page's back gesture); the next frame sees it.
    virtual void pressBack() {}
    bool paused() const { return paused_; }

  protected:
    Autoplay* autoplay_ = nullptr;
    std::string error_;
    bool replaying_ = false;

  private:
    void applyPause(engine::World& world, bool paused);
    bool paused_ = false;
};

/// Points `services` at a front end's platform pieces; headless is the platform Headless.
void provideServices(engine::Services& services, engine::Screen& screen, engine::Input& input,
                     engine::Vibration& vibration, engine::LinkOpener& links,
                     engine::NativeBridge& bridge, engine::AdService& ads,
                     engine::RuntimePlatform platform);

}  // namespace app
