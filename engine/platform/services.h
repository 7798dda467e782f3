// Platform services the game reaches through the world. Each has a headless implementation
// (engine/platform/headless.h); the desktop front end supplies its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class PreferenceStore;

enum class RuntimePlatform { Headless, Desktop, Android, IPhone };

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Dots per inch.
    virtual float dpi() const = 0;
    /// The part of the screen not covered by notches and bars, in pixels (origin bottom-left).
    virtual SafeArea safeArea() const = 0;
};

/// One touch or the mouse, in screen pixels (origin top-left).
struct Touch {
    int id = 0;
    Vec2 position;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

/// Primary pointer and touches, refreshed by the front end before each frame.
class Input {
  public:
    virtual ~Input() = default;
    /// The primary pointer (first mouse button or first touch) went down this frame.
    virtual bool pointerPressed() const = 0;
    virtual bool pointerHeld() const = 0;
    virtual bool pointerReleased() const = 0;
    virtual Vec2 pointerPosition() const = 0;
    virtual const std::vector<Touch>& touches() const = 0;
    /// Headless runs steer with a script instead of a finger on the joystick: when this returns
    /// true the on-screen joystick reports `axes`.
    virtual bool joystickOverride(Vec2& /*axes*/) const { return false; }
    /// The platform's back action (Escape on a desktop, the back key or gesture of a phone or
    /// browser) happened this frame.
    virtual bool backPressed() const { return false; }
};

class Vibration {
  public:
    virtual ~Vibration() = default;
    virtual void vibrate(int milliseconds) = 0;
};

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual void open(const std::string& url) = 0;
};

/// An object of the game handed to the host as an implementation of the native interface
/// `interfaceName()`. The host keeps it (shared) for as long as it reports on the call that
/// received it and calls `onResult` with integer codes, possibly from a thread of its own and
/// possibly several times.
class NativeObject {
  public:
    virtual ~NativeObject() = default;
    virtual const std::string& interfaceName() const = 0;
    virtual void onResult(int code) = 0;
};

/// The native bridge of the phone host: static methods of a named native class.
class NativeBridge {
  public:
    virtual ~NativeBridge() = default;
    /// Calls a static method with string arguments (none for an empty list); returns false if
    /// the class or method does not exist on this platform.
    virtual bool callStatic(const std::string& className, const std::string& method,
                            const std::vector<std::string>& args) = 0;
    /// Calls a static method whose one argument is `callback`; same result as above.
    virtual bool callStatic(const std::string& className, const std::string& method,
                            std::shared_ptr<NativeObject> callback) = 0;
};

enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

enum class BannerPosition { BottomCenter = 0, TopCenter = 1 };

/// An advertising network reached through its platform package.
class AdService {
  public:
    virtual ~AdService() = default;
    /// Whether the service can run on this device.
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    virtual void show(const std::string& placement, std::function<void(AdShowResult)> done) = 0;
    virtual void setBannerPosition(BannerPosition position) = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
};

/// The wall clock, read through the platform so that headless runs can pin it.
class WallClock {
  public:
    virtual ~WallClock() = default;
    /// Seconds since the Unix epoch.
    virtual double nowUtc() const = 0;
};

/// The run's recording (`--record`, `?record` on the page), for the settings' "保存录像".
class RecordingExport {
  public:
    virtual ~RecordingExport() = default;
    /// Hands the recording so far to the player: the page downloads it, a window names its
    /// file in the log.
    virtual void save() = 0;
};

/// The saved game as the player carries it out and back in (a save code: the clipboard of a
/// window, the page's download and paste, a file beside the save for a headless run), and
/// whether the platform promised to keep the save.
class SaveTransfer {
  public:
    virtual ~SaveTransfer() = default;
    /// Hands `text` to the player (copied, ready to paste elsewhere).
    virtual void offer(const std::string& text) = 0;
    /// What the player brings in (the clipboard's text); empty when there is none.
    virtual std::string take() = 0;
    /// The browser's answer to the page's request for persistent storage; none where nothing
    /// was asked (not a browser, or not yet).
    virtual std::optional<bool> storageKept() const { return std::nullopt; }
};

/// Everything platform-specific the engine and game may use. Pointers are never null once the
/// front end has set them up.
struct Services {
    Screen* screen = nullptr;
    Input* input = nullptr;
    Vibration* vibration = nullptr;
    LinkOpener* links = nullptr;
    NativeBridge* nativeBridge = nullptr;
    AdService* ads = nullptr;
    PreferenceStore* prefs = nullptr;
    /// Null in bare test worlds: the game then reads no wall-clock time and offers nothing.
    WallClock* clock = nullptr;
    /// Null unless the run is recorded.
    RecordingExport* recording = nullptr;
    /// Null where the game has no way to move text in and out (the settings' save-code rows are
    /// then hidden).
    SaveTransfer* transfer = nullptr;
    RuntimePlatform platform = RuntimePlatform::Headless;
    /// Headless runs: no window, no audio device, simulated clock.
    bool headless = true;
};

}  // namespace engine
