// A front end drives the game: it supplies the platform services, the frame's real time and
// input, and presents the frame. The headless one runs on a simulated clock.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/platform/services.h"

namespace engine {
class World;
}

namespace app {

class Autoplay;
class ScriptPlayer;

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

  private:
    bool paused_ = false;
};

/// Points `services` at a front end's platform pieces; headless is the platform Headless.
void provideServices(engine::Services& services, engine::Screen& screen, engine::Input& input,
                     engine::Vibration& vibration, engine::LinkOpener& links,
                     engine::NativeBridge& bridge, engine::AdService& ads,
                     engine::RuntimePlatform platform);

}  // namespace app
