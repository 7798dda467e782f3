// The few things the desktop and the browser do differently, behind one small interface: who
// runs the frames, which OpenGL the window asks for, how the stand-in host answers without
// holding up a frame, and what happens after a save or at the end of a timed run. The desktop's
// versions are in platform/desktop/, the browser's in platform/web/; the rest of the program is
// the same code on both.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace app::platform {

/// Runs `frame` once per displayed frame until it returns false, then `finish` once. On the
/// desktop this is a loop and returns after `finish`; in the browser the frames are the
/// browser's animation callbacks, so it returns at once and both callables run later (anything
/// they use must outlive the caller's stack).
void runFrames(std::function<bool()> frame, std::function<void()> finish);
/// Whether runFrames returns only after the last frame (the desktop).
bool framesBlock();

/// Whether the platform has exactly one window system, always there (the browser's canvas).
/// The desktop looks for a display first, so that it can say so when there is none.
bool windowSystemAlwaysThere();

/// Loads the system's sound library ahead of SDL with its own error printing off (ALSA writes a
/// screenful to stderr on a machine without a sound card; SDL's error still says why). Returns
/// a handle for releaseSoundLibrary, or null (always in the browser, which has no such library).
void* quietSoundLibrary();
void releaseSoundLibrary(void* handle);

/// Asks the window system for this platform's OpenGL context (before the window is made):
/// 3.3 core on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser. Returns true for ES.
bool requestGlContext();

/// A save was completed into `file` (the browser page copies it into its lasting storage).
void saveCompleted(const std::filesystem::path& file);
/// The player asked for the recording being written into `file` ("保存录像"): the browser page
/// downloads it; the desktop names the file in the log.
void offerRecording(const std::filesystem::path& file);
/// The window system's clipboard: a save code copied out, and the text pasted back in (empty
/// when there is none). Only where the platform has one (`hasClipboard`).
bool hasClipboard();
/// The browser's answer to the page's persistent-storage request: 1 granted, 0 refused, -1 not
/// asked (and always -1 off the page).
int storageKept();
void copyText(const std::string& text);
std::string pastedText();
/// A timed run ended with `reportJson` (the browser page shows it for tests to read).
void runReported(const std::string& reportJson);
/// The languages the system (SDL_GetPreferredLocales) or the browser (navigator.languages)
/// prefers, best first ("en-US", "zh_CN" …); empty when it names none.
std::vector<std::string> preferredLocales();
/// How far the start has got (0..1, 1: a steerable player) and whether a tap passes the title:
/// the browser page's loading bar runs on with it; elsewhere nothing happens.
void startProgress(float fraction, bool tapToStart);
/// The device vibrates for `milliseconds` where it can (the browser's navigator.vibrate);
/// elsewhere nothing happens.
void vibrate(int milliseconds);

/// Work done away from the caller's frame, reported to the main thread through `queue`: on the
/// desktop on a thread of its own, announced so that the next frame waits for it; in the
/// browser (no threads) from a timer that fires once the current frame has ended.
class BackgroundWork {
  public:
    BackgroundWork();
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    void run(std::shared_ptr<engine::MainThreadQueue> queue, std::function<void()> work);
    /// Waits for all work started so far (the browser's timers cannot be waited for: no-op).
    void join();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app::platform
