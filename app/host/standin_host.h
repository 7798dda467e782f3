// Our own stand-in for the publisher's host app, for the desktop and headless front ends. It
// answers the host SDK's native class like a phone host would, reporting from threads of its
// own (in the browser, from a timer): a rewarded video is SHOW, SUCC (unless skipped), CLOSE. On
// the desktop the video is an overlay of about three seconds with a skip control, drawn over the
// whole interface (nothing of the game can be pressed through it); headless the codes come at once.
// Either way the frame after a report waits for it, so the answers land on a fixed frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/platform.h"
#include "engine/platform/services.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace app {

class StandinAdOverlay;

class StandinHost : public engine::NativeBridge {
  public:
    enum class Mode { Immediate, Overlay };
    static constexpr const char* kClassName = "com.pelko.mini_game.JSBridge";
    static constexpr const char* kCallbackInterface = "com.pelko.Interface.NativeCallback";

    explicit StandinHost(Mode mode) : mode_(mode) {}
    ~StandinHost() override;
    StandinHost(const StandinHost&) = delete;
    StandinHost& operator=(const StandinHost&) = delete;

    /// Real seconds the overlay's video plays.
    float videoSeconds = 3.0f;
    /// Every call received, as "method".
    std::vector<std::string> calls;

    bool callStatic(const std::string& className, const std::string& method,
                    const std::vector<std::string>& args) override;
    bool callStatic(const std::string& className, const std::string& method,
                    std::shared_ptr<engine::NativeObject> callback) override;

    /// Main thread: reports `codes` to `callback` in order away from the frame (a thread of its
    /// own on the desktop: the next frame of the running world waits for them).
    void report(std::shared_ptr<engine::NativeObject> callback, std::vector<int> codes);
    /// The overlay on screen, if any.
    StandinAdOverlay* overlay() const { return overlay_.get(); }

  private:
    void openOverlay(std::shared_ptr<engine::NativeObject> callback);

    Mode mode_;
    platform::BackgroundWork work_;
    engine::Ref<StandinAdOverlay> overlay_;
};

/// The desktop's rewarded-video overlay (made by StandinHost).
class StandinAdOverlay : public engine::Component {
  public:
    void update() override;
    /// The skip control: closes the video without a reward.
    void skip() { finish(true); }
    float elapsed() const { return elapsed_; }

  private:
    friend class StandinHost;
    void finish(bool skipped);

    StandinHost* host_ = nullptr;
    std::shared_ptr<engine::NativeObject> callback_;
    float seconds_ = 3.0f;
    float elapsed_ = 0.0f;
    int shownSecond_ = -1;
    bool done_ = false;
    engine::Ref<engine::Component> fill_;
    engine::Ref<engine::Component> countdown_;
};

}  // namespace app
