// The publisher's host SDK, reached over the platform's native bridge.
//
// The host answers on a thread of its own. `NativeCallback::onResult` only hands the code to the
// main thread; the code is matched and the caller's callback runs at the start of the next
// frame, so callers may change game state and the interface from their callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/services.h"

namespace engine {
class MainThreadQueue;
}

namespace Pelko {

/// Result codes the host reports.
enum class AdState : int32_t { ERROR = 0, SUCC = 1, SHOW = 2, CLOSE = 3, CLICK = 4 };

using AdCallback = std::function<void(AdState)>;

/// The object handed to the host with each show call, as an implementation of the native
/// interface "com.pelko.Interface.NativeCallback".
class NativeCallback : public engine::NativeObject,
                       public std::enable_shared_from_this<NativeCallback> {
  public:
    static constexpr const char* kInterfaceName = "com.pelko.Interface.NativeCallback";

    /// Made on the main thread; results reach the running world's main thread.
    static std::shared_ptr<NativeCallback> create(AdCallback callback = {});

    /// The caller's callback; may be empty.
    AdCallback callbackAction;

    /// Replaces `callbackAction` (main thread).
    void setListener(AdCallback callback) { callbackAction = std::move(callback); }

    const std::string& interfaceName() const override;
    /// Called by the host, on any thread: queues the code for the main thread.
    void onResult(int32_t adState) override;
    /// Main thread: matches the code, runs the callback and writes the console line
    /// (">>>>>>>>>>>>>>>>>>" and the code). Nothing at all when the callback is empty.
    void deliver(int32_t adState);

  private:
    explicit NativeCallback(AdCallback callback);
    std::shared_ptr<engine::MainThreadQueue> mainThread_;
};

/// Static operations only; each is one call of a static method of the host's native class.
/// A call the platform cannot make (no bridge, no such class or method) writes an error line.
class Sdk {
  public:
    Sdk() = delete;

    /// The host's native class, named once for the life of the process; the platform's bridge
    /// resolves it on each call.
    static inline const std::string jc = "com.pelko.mini_game.JSBridge";

    static void showBanner();
    static void showBanner(AdCallback callback);
    static void hideBanner();
    static void showInter();
    static void showInter(AdCallback callback);
    static void hideInter();
    static void showInterVideo();
    static void showInterVideo(AdCallback callback);
    static void showVideo(AdCallback callback);
    /// The host's more-games page ("jumpLeisureSubject").
    static void showMoreGame();
    static void showPrivacy();

  private:
    static void call(const char* method, AdCallback callback);
    static void call(const char* method);
};

}  // namespace Pelko
