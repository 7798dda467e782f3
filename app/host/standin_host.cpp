/*
 * Answers the host SDK calls the game makes: a call is checked for class, method and callback
 * interface, noted in `calls`, and for "showVideo" answered with codes. The host's own answers go
 * through report(), which runs the callback as background work tied to the current world's
 * main-thread queue. In Overlay mode openOverlay() builds the picture and reports the opening
 * code; the overlay's update() or skip() then ends in finish(), which reports the rest through the
 * host. The overlay keeps a plain pointer to the host, so the host has to live until the overlay
 * has finished.
 */
#include "app/host/standin_host.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"

namespace app {

namespace {
// The stand-in video's texts (the text table gives them in the player's language).
const engine::ui::CodeText kVideoTitle{"奖励视频", "app/host/standin_host"};
const engine::ui::CodeText kVideoNote{"看完视频即可获得奖励", "app/host/standin_host"};
const engine::ui::CodeText kSkip{"跳过", "app/host/standin_host"};
const engine::ui::CodeText kSecondsLeft{"{0} 秒", "app/host/standin_host"};
}  // namespace

namespace {

// A video watched to its end gives 2, 1, 3; a skipped one gives 2, 3; one that cannot start gives
// just 0.
constexpr int kError = 0, kSucc = 1, kShow = 2, kClose = 3;

// The comparison is exact, case included. A name not listed here makes both callStatic overloads
// return false before anything is noted in `calls`.
bool knownMethod(const std::string& method) {
    static const char* const kMethods[] = {"showBanner",         "hideBanner",     "showInter",
                                           "hideInter",          "showInterVideo", "showVideo",
                                           "jumpLeisureSubject", "showPrivacy"};
    return std::any_of(std::begin(kMethods), std::end(kMethods),
                       [&](const char* m) { return method == m; });
}

// Both anchor corners are set to the same point, so `size` is the object's own size and does not
// stretch with the parent.
engine::ui::RectTransform* place(engine::SceneObject* o, engine::Vec2 anchor, engine::Vec2 size,
                                 engine::Vec2 pivot = {0.5f, 0.5f},
                                 engine::Vec2 position = {0, 0}) {
    auto* rect = o->addComponent<engine::ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    rect->anchoredPosition = position;
    return rect;
}

engine::ui::Text* label(engine::SceneObject* o, const char* text, float size,
                        engine::Color color = {1, 1, 1, 1}) {
    auto* t = o->addComponent<engine::ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return t;
}

/// A callback as the host sees it in a recording run: each answer is noted on the main thread,
/// in the very drain that delivers it to the game.
class TappedCallback : public engine::NativeObject {
  public:
    TappedCallback(std::shared_ptr<engine::NativeObject> inner, int number,
                   std::function<void(int, int)> tap)
        : inner_(std::move(inner)), number_(number), tap_(std::move(tap)) {
        // The queue is fetched here because onResult may run on a background thread. With no
        // current world it stays null, and answers still reach the game but are not noted.
        if (engine::World* world = engine::World::current()) queue_ = world->mainThreadHandle();
    }
    const std::string& interfaceName() const override { return inner_->interfaceName(); }
    void onResult(int code) override {
        // Posted before the inner callback runs, so whatever that callback posts to the same queue
        // comes after the note. The lambda copies the tap and the number and does not need this
        // object to stay alive.
        if (queue_) queue_->post([tap = tap_, number = number_, code] { tap(number, code); });
        inner_->onResult(code);
    }

  private:
    std::shared_ptr<engine::NativeObject> inner_;
    int number_;
    std::function<void(int, int)> tap_;
    std::shared_ptr<engine::MainThreadQueue> queue_;
};

}  // namespace

StandinHost::~StandinHost() {
    work_.join();
}

// The arguments are ignored and no code is ever reported: without a callback, even "showVideo" is
// just noted and accepted.
bool StandinHost::callStatic(const std::string& className, const std::string& method,
                             const std::vector<std::string>&) {
    if (className != kClassName || !knownMethod(method)) return false;
    calls.push_back(method);
    engine::log::info("stand-in host: " + method + " (nothing to show on this platform)");
    return true;
}

bool StandinHost::callStatic(const std::string& className, const std::string& method,
                             std::shared_ptr<engine::NativeObject> callback) {
    if (className != kClassName || !knownMethod(method)) return false;
    // Refused before a number is taken, so a rejected callback leaves no gap in the numbering.
    if (!callback || callback->interfaceName() != kCallbackInterface) return false;
    calls.push_back(method);
    // Banner and interstitial callbacks take numbers too, in a recording as in a replay. If
    // showBanner came first and showVideo second, the video is callback 1, and deliverRecorded(1,
    // 2) tells it that it is showing.
    const int number = callbacksSeen_++;
    // The game's own callback is kept, before any tap is wrapped around it. Its index equals its
    // number only if replaying was switched on before the first callback arrived.
    if (replaying_) callbacks_.push_back(callback);
    if (answerTap)
        callback = std::make_shared<TappedCallback>(std::move(callback), number, answerTap);
    if (method != "showVideo") {
        // Banners and interstitials: this host has none and reports nothing.
        engine::log::info("stand-in host: " + method + " (no ads on this platform)");
        return true;
    }
    if (mode_ == Mode::Immediate) {
        report(std::move(callback), {kShow, kSucc, kClose});
    } else if (overlay_) {
        // One video at a time, as on a phone.
        report(std::move(callback), {kError});
    } else {
        openOverlay(std::move(callback));
    }
    return true;
}

bool StandinHost::deliverRecorded(int callback, int code) {
    // The list is filled only while replaying, so without a replay every number is refused.
    if (callback < 0 || size_t(callback) >= callbacks_.size()) return false;
    callbacks_[size_t(callback)]->onResult(code);
    return true;
}

void StandinHost::report(std::shared_ptr<engine::NativeObject> callback, std::vector<int> codes) {
    // This is what silences the host in a replay: the overlay runs its course as usual, and its
    // reports end here.
    if (!callback || replaying_) return;
    // Earlier reports have long been delivered (each next frame waited for them).
    work_.join();
    std::shared_ptr<engine::MainThreadQueue> queue;
    if (engine::World* world = engine::World::current()) queue = world->mainThreadHandle();
    // The work owns the callback and the codes, so the caller may let go of its own copy at once,
    // as finish() does.
    work_.run(std::move(queue), [callback = std::move(callback), codes = std::move(codes)] {
        for (int code : codes) callback->onResult(code);
    });
}

void StandinHost::openOverlay(std::shared_ptr<engine::NativeObject> callback) {
    engine::World* world = engine::World::current();
    if (!world) {
        report(std::move(callback), {kError});
        return;
    }
    namespace ui = engine::ui;
    engine::SceneObject* root = world->createObject("StandinHostVideo");
    // The overlay survives a scene change, so a video under way can still send its closing codes.
    world->dontDestroyOnLoad(root);
    auto* canvas = root->addComponent<ui::Canvas>();
    canvas->sortingOrder = 1 << 20;  // over every canvas of the game

    // The shade catches every press, so nothing of the game underneath can be pressed.
    engine::SceneObject* shade = world->createObject("Shade", root);
    shade->addComponent<ui::Image>()->color = {0.04f, 0.05f, 0.08f, 0.94f};

    engine::SceneObject* screen = world->createObject("Screen", root);
    place(screen, {0.5f, 0.45f}, {620, 360});
    auto* screenImage = screen->addComponent<ui::Image>();
    screenImage->color = engine::Color::hex(0x2a6f97);
    screenImage->cornerRadius = 28.0f;
    // The decorative images let presses through to the shade; only the shade and the skip control
    // keep the default.
    screenImage->raycastTarget = false;
    engine::SceneObject* title = world->createObject("Title", screen);
    place(title, {0.5f, 0.3f}, {560, 90});
    label(title, kVideoTitle.key(), 56.0f);
    engine::SceneObject* note = world->createObject("Note", screen);
    place(note, {0.5f, 0.62f}, {560, 60});
    label(note, kVideoNote.key(), 30.0f, {0.9f, 0.95f, 1.0f, 1.0f});

    engine::SceneObject* countdown = world->createObject("Countdown", root);
    place(countdown, {0.5f, 0.62f}, {300, 80});
    auto* countdownText = label(countdown, "", 44.0f);

    engine::SceneObject* bar = world->createObject("Bar", root);
    place(bar, {0.5f, 0.68f}, {520, 18});
    auto* barImage = bar->addComponent<ui::Image>();
    barImage->color = {1, 1, 1, 0.2f};
    barImage->cornerRadius = 9.0f;
    barImage->raycastTarget = false;
    engine::SceneObject* fill = world->createObject("Fill", bar);
    auto* fillImage = fill->addComponent<ui::Image>();
    fillImage->color = engine::Color::hex(0xffc857);
    fillImage->cornerRadius = 9.0f;
    fillImage->type = ui::ImageType::Filled;
    fillImage->fillMethod = ui::ImageFillMethod::Horizontal;
    fillImage->setFillAmount(0.0f);
    fillImage->raycastTarget = false;

    engine::SceneObject* skip = world->createObject("Skip", root);
    // Anchor and pivot are the same corner, so the offset runs from corner to corner: 32 in from
    // the right edge and 64 from the other.
    place(skip, {1.0f, 0.0f}, {170, 72}, {1.0f, 0.0f}, {-32, 64});
    auto* skipImage = skip->addComponent<ui::Image>();
    skipImage->color = {1, 1, 1, 0.22f};
    skipImage->cornerRadius = 36.0f;
    auto* skipButton = skip->addComponent<ui::Button>();
    engine::SceneObject* skipLabel = world->createObject("Label", skip);
    label(skipLabel, kSkip.key(), 34.0f);

    auto* overlay = root->addComponent<StandinAdOverlay>();
    overlay->host_ = this;
    // Copied, not moved, because the same callback is needed again below for the opening code.
    overlay->callback_ = callback;
    overlay->seconds_ = videoSeconds;
    overlay->fill_.reset(fillImage);
    overlay->countdown_.reset(countdownText);
    // The listener holds a Ref and not the pointer, so a press that arrives after the overlay is
    // gone finds null and does nothing.
    engine::Ref<StandinAdOverlay> ref(overlay);
    skipButton->onClick.addListener([ref] {
        if (StandinAdOverlay* o = ref.get()) o->skip();
    });
    overlay_.reset(overlay);
    report(std::move(callback), {kShow});
}

void StandinAdOverlay::update() {
    if (done_) return;
    // Unscaled time keeps the video running when the game's time scale is zero.
    elapsed_ += world().time().unscaledDeltaTime;
    if (auto* fill = static_cast<engine::ui::Image*>(fill_.get()))
        fill->setFillAmount(seconds_ > 0 ? elapsed_ / seconds_ : 1.0f);
    // Rounded up, so a 3 second video shows 3 at first and 1 at 2.1 seconds (0.9 left). The max
    // keeps a long last frame from showing a negative number.
    const int second = std::max(0, int(std::ceil(seconds_ - elapsed_)));
    if (second != shownSecond_) {
        shownSecond_ = second;
        if (auto* text = static_cast<engine::ui::Text*>(countdown_.get()))
            text->setFormatted(kSecondsLeft, {std::to_string(second)});
    }
    // Summed frame times can land just short of the length. Floats near 3 are about 2.4e-7 apart,
    // so 1e-6 forgives a few rounding steps that would otherwise cost one more frame.
    if (elapsed_ + 1e-6f >= seconds_) finish(false);
}

// Both endings come here, and `done_` is set before reporting, so a skip and the last update in
// the same frame still give one closing report.
void StandinAdOverlay::finish(bool skipped) {
    if (done_) return;
    done_ = true;
    if (host_) {
        if (skipped)
            host_->report(callback_, {kClose});
        else
            host_->report(callback_, {kSucc, kClose});
    }
    callback_.reset();
    // The component sits on the root object, so this takes the whole picture with it and has to
    // come last.
    world().destroy(object());
}

}  // namespace app
