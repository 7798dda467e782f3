// Headless implementations of the platform services: no window, no device; they record what
// the game asked of them so tests and reports can read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/services.h"

namespace engine {

class HeadlessScreen : public Screen {
  public:
    int w = 720, h = 1280;
    float density = 320.0f;
    int width() const override { return w; }
    int height() const override { return h; }
    float dpi() const override { return density; }
    SafeArea safeArea() const override { return {0, 0, float(w), float(h)}; }
};

/// The platform input that every front end feeds: the window's mouse and fingers, the browser's
/// touch and mouse, headless scripts and tests. Edges are queued as they happen between frames
/// and latched once per frame, so none is lost: a press and its release that land within one
/// frame report pressed and released together (held is then false). A second press that comes
/// after a release within the same frame waits for the next frame, so every press gets a frame
/// of its own. Moves between edges only update the position, except along a drag: a press is
/// reported where it landed and a move farther than `kPathSplitPixels` from it waits for the
/// next frame, and a release that follows such a move within a frame waits for the next one.
/// So a quick flick is seen as press, drag and release on three frames.
class ScriptedInput : public Input {
  public:
    /// Screen pixels a pointer may move within one frame and still count as where it was
    /// (a tap's jitter); farther is a drag whose path the frames must see.
    static constexpr float kPathSplitPixels = 12.0f;
    ScriptedInput() { events_.reserve(kQueueLimit); }
    /// The primary pointer went down / came up / moved, at `position` (screen pixels). A down
    /// while already down and an up while up are moves.
    void pointerDown(Vec2 position);
    void pointerUp(Vec2 position);
    void pointerMove(Vec2 position);
    /// Level form for scripts: the pointer is down (or up) from now on, at `position`; an edge
    /// when that changes, else a move.
    void setPointer(bool down, Vec2 position = {360, 900});
    /// The platform's back action (Escape, the back key or gesture); one per frame.
    void pressBack() { ++backs_; }
    /// Call once per frame before the world steps, after the frame's events.
    void beginFrame();
    bool pointerPressed() const override { return pressed_; }
    bool pointerHeld() const override { return held_; }
    bool pointerReleased() const override { return released_; }
    Vec2 pointerPosition() const override { return position_; }
    const std::vector<Touch>& touches() const override { return touches_; }
    bool backPressed() const override { return back_; }
    void setJoystick(std::optional<Vec2> axes) { joystick_ = axes; }

    /// What one frame consumed, as latched by beginFrame: the pointer's edges and position,
    /// the back action and the joystick override. A recording keeps it frame by frame.
    struct Consumed {
        bool pressed = false, held = false, released = false, back = false;
        Vec2 position{360, 900};
        std::optional<Vec2> joystick;
    };
    Consumed consumed() const { return {pressed_, held_, released_, back_, position_, joystick_}; }
    /// Puts `frame` in place of what the last beginFrame latched (a replay feeds the recorded
    /// frame; the queue of edges not yet latched stays as it is).
    void replay(const Consumed& frame);
    bool joystickOverride(Vec2& axes) const override {
        if (!joystick_) return false;
        axes = *joystick_;
        return true;
    }

  private:
    enum class Kind : uint8_t { Down, Up, Move };
    struct Event {
        Kind kind;
        Vec2 position;
    };
    void push(Kind kind, Vec2 position);
    static constexpr size_t kQueueLimit = 256;

    std::optional<Vec2> joystick_;
    std::vector<Event> events_;         // not yet latched, oldest first
    bool queuedDown_ = false;           // the pointer's state after the last queued event
    std::optional<Vec2> waitingPress_;  // a press that came while the queue was full
    bool held_ = false, pressed_ = false, released_ = false, back_ = false;
    int backs_ = 0;
    Vec2 position_{360, 900};
    std::vector<Touch> touches_;
};

class RecordingVibration : public Vibration {
  public:
    std::vector<int> calls;
    void vibrate(int milliseconds) override { calls.push_back(milliseconds); }
};

class RecordingLinks : public LinkOpener {
  public:
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

/// No native host: every call reports that the class does not exist.
class NullNativeBridge : public NativeBridge {
  public:
    std::vector<std::string> calls;
    bool callStatic(const std::string& className, const std::string& method,
                    const std::vector<std::string>&) override {
        calls.push_back(className + "." + method);
        return false;
    }
    bool callStatic(const std::string& className, const std::string& method,
                    std::shared_ptr<NativeObject>) override {
        calls.push_back(className + "." + method);
        return false;
    }
};

/// No advertising network on this device (the desktop and headless case): `isSupported` is
/// false unless a test sets `supported`. When supported, placements are always ready and finish
/// at once (or fail, when `fail` is set).
class HeadlessAds : public AdService {
  public:
    bool supported = false;
    bool fail = false;
    bool initialized = false;
    std::vector<std::string> shown;
    bool isSupported() const override { return supported; }
    bool isInitialized() const override { return initialized; }
    void initialize(const std::string&, bool) override { initialized = true; }
    bool isReady(const std::string&) const override { return supported && !fail; }
    void show(const std::string& placement, std::function<void(AdShowResult)> done) override {
        shown.push_back(placement);
        if (done) done(fail ? AdShowResult::Failed : AdShowResult::Finished);
    }
    void setBannerPosition(BannerPosition) override {}
    void showBanner(const std::string&) override {}
    void hideBanner() override {}
};

}  // namespace engine
