// Headless implementations of the platform services: no window, no device; they record what
// the game asked of them so tests and reports can read it.
#pragma once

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

/// Pointer state set by a script or a test before each frame.
class ScriptedInput : public Input {
  public:
    /// Sets whether the pointer is down for the coming frame; press/release edges follow.
    void setPointer(bool down, Vec2 position = {360, 900});
    /// Call once per frame before the world steps, after setPointer.
    void beginFrame();
    bool pointerPressed() const override { return pressed_; }
    bool pointerHeld() const override { return held_; }
    bool pointerReleased() const override { return released_; }
    Vec2 pointerPosition() const override { return position_; }
    const std::vector<Touch>& touches() const override { return touches_; }
    void setJoystick(std::optional<Vec2> axes) { joystick_ = axes; }
    bool joystickOverride(Vec2& axes) const override {
        if (!joystick_) return false;
        axes = *joystick_;
        return true;
    }

  private:
    std::optional<Vec2> joystick_;
    bool wanted_ = false, held_ = false, pressed_ = false, released_ = false;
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
