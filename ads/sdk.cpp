/*
 * Sends ad requests to the host's native class and brings its answers back to the main thread. The
 * show requests for banner, interstitial and video carry a NativeCallback; the hide requests and
 * the two page requests pass an empty argument list. An answer travels from onResult through the
 * main-thread queue to deliver, which turns the code into an AdState and runs the caller's
 * callback.
 */
#include "ads/sdk.h"

#include <iostream>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace Pelko {

// --- NativeCallback ------------------------------------------------------------------------

std::shared_ptr<NativeCallback> NativeCallback::create(AdCallback callback) {
    // The constructor is private, which std::make_shared cannot reach. The object must be owned by
    // a shared_ptr because onResult calls shared_from_this.
    return std::shared_ptr<NativeCallback>(new NativeCallback(std::move(callback)));
}

NativeCallback::NativeCallback(AdCallback callback) : callbackAction(std::move(callback)) {
    // The queue is looked up now, on the creating thread, so that onResult does not have to ask
    // for the current world from the host's thread.
    if (engine::World* world = engine::World::current()) mainThread_ = world->mainThreadHandle();
}

const std::string& NativeCallback::interfaceName() const {
    static const std::string name = kInterfaceName;
    return name;
}

void NativeCallback::onResult(int32_t adState) {
    // No world to run in (the run is over): the result has nowhere to go.
    if (!mainThread_) return;
    // The queued task holds a share of the object, so it stays alive until deliver has run even if
    // the host lets go of it first.
    mainThread_->post([self = shared_from_this(), adState] { self->deliver(adState); });
}

void NativeCallback::deliver(int32_t adState) {
    if (!callbackAction) return;
    constexpr AdState kStates[] = {AdState::ERROR, AdState::SUCC, AdState::SHOW, AdState::CLOSE,
                                   AdState::CLICK};
    // The code is compared with the known states and not simply cast, so an unlisted one such as 7
    // runs no callback but still reaches the console line below.
    for (AdState state : kStates) {
        if (adState != static_cast<int32_t>(state)) continue;
        engine::traceEvent("host", [&] { return nlohmann::json{{"code", adState}}; });
        // A copy: the callback may replace the listener while it runs.
        AdCallback callback = callbackAction;
        callback(state);
        break;
    }
    std::cout << ">>>>>>>>>>>>>>>>>>" << adState << std::endl;
}

// --- Sdk -----------------------------------------------------------------------------------

namespace {

engine::NativeBridge* bridge() {
    engine::World* world = engine::World::current();
    return world ? world->services().nativeBridge : nullptr;
}

void failed(const char* method) {
    engine::log::error(std::string("host SDK: the native call ") + Sdk::jc + "." + method +
                       " is not available on this platform");
}

}  // namespace

void Sdk::call(const char* method, AdCallback callback) {
    engine::NativeBridge* native = bridge();
    // With no bridge the callback is dropped without being run and the caller gets only the log
    // line, so game flow must not wait for an answer.
    if (!native || !native->callStatic(jc, method, NativeCallback::create(std::move(callback))))
        failed(method);
}

void Sdk::call(const char* method) {
    engine::NativeBridge* native = bridge();
    if (!native || !native->callStatic(jc, method, std::vector<std::string>{})) failed(method);
}

void Sdk::showBanner() {
    // The empty callback selects the overload that passes a NativeCallback, so the host still has
    // an object to answer; deliver then returns at once.
    call("showBanner", AdCallback{});
}
void Sdk::showBanner(AdCallback callback) {
    call("showBanner", std::move(callback));
}
void Sdk::hideBanner() {
    call("hideBanner");
}
void Sdk::showInter() {
    call("showInter", AdCallback{});
}
void Sdk::showInter(AdCallback callback) {
    call("showInter", std::move(callback));
}
void Sdk::hideInter() {
    call("hideInter");
}
void Sdk::showInterVideo() {
    call("showInterVideo", AdCallback{});
}
void Sdk::showInterVideo(AdCallback callback) {
    call("showInterVideo", std::move(callback));
}
void Sdk::showVideo(AdCallback callback) {
    engine::log::info("host SDK: showVideo");
    call("showVideo", std::move(callback));
}
void Sdk::showMoreGame() {
    call("jumpLeisureSubject");
}
void Sdk::showPrivacy() {
    call("showPrivacy");
}

}  // namespace Pelko
