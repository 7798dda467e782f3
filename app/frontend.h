// A front end drives the game: it supplies the platform services, the frame's real time and
// input, and presents the frame. The headless one runs on a simulated clock.
#pragma once

#include "engine/platform/services.h"

namespace engine {
class World;
}

namespace app {

class Autoplay;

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
    /// The application-pause path (window hidden or page hidden): tells the world once per
    /// change, whoever reports it.
    void setPaused(engine::World& world, bool paused);
    bool paused() const { return paused_; }

  protected:
    Autoplay* autoplay_ = nullptr;

  private:
    bool paused_ = false;
};

/// Points `services` at a front end's platform pieces; headless is the platform Headless.
void provideServices(engine::Services& services, engine::Screen& screen, engine::Input& input,
                     engine::Vibration& vibration, engine::LinkOpener& links,
                     engine::NativeBridge& bridge, engine::AdService& ads,
                     engine::RuntimePlatform platform);

}  // namespace app
