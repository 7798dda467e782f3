// Our own stand-in for the publisher's host app, for the desktop and headless front ends. It
// answers the host SDK's native class like a phone host would, reporting from threads of its
// own (in the browser, from a timer): a rewarded video is SHOW, SUCC (unless skipped), CLOSE. On
// the desktop the video is an overlay of about three seconds with a skip control, drawn over the
// whole interface (nothing of the game can be pressed through it); headless the codes come at once.
// Either way the frame after a report waits for it, so the answers land on a fixed frame.
#pragma once

#include <functional>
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
    Mode mode() const { return mode_; }
    /// Before the first call (a replay answers as the recorded run's host did).
    void setMode(Mode mode) { mode_ = mode; }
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

    /// A recording run: called on the main thread with each answer as it is delivered (the
    /// callbacks are numbered from 0 in the order the game handed them over).
    std::function<void(int callback, int code)> answerTap;
    /// A replay: the host's own answers are held back (the overlay still plays, so it covers
    /// the game as it did) and deliverRecorded hands over the recorded ones.
    void setReplaying(bool replaying) { replaying_ = replaying; }
    /// Main thread, before the frame the answer was delivered on: false when the game has not
    /// handed over that callback (the replay has parted from the recording).
    bool deliverRecorded(int callback, int code);
    /// The overlay on screen, if any.
    StandinAdOverlay* overlay() const { return overlay_.get(); }

  private:
    void openOverlay(std::shared_ptr<engine::NativeObject> callback);

    Mode mode_;
    bool replaying_ = false;
    int callbacksSeen_ = 0;
    /// The callbacks handed over, by number (a replay delivers to them).
    std::vector<std::shared_ptr<engine::NativeObject>> callbacks_;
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
