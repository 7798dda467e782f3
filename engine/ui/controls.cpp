/*
 * Holds the behaviour of UI controls: toggles that switch a graphic, windows that open and close
 * with a transition, a height measure for stacked children, and bars and rings that drive an
 * image's fill. A window flips open_ as soon as opening or closing is asked for, while phase_ and
 * t_ track the transition that follows. begin() starts it and registers the window with the
 * world's UiSystem, advance() moves t_ on and ends it, and visualScale() and visualAlpha() derive
 * the look from phase_ and t_ without changing them.
 */
#include "engine/ui/controls.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

/// `window` in the trace: a window opens or closes (`window`: scene path, `open`).
void traceWindow(const Window& window, bool open) {
    traceEvent("window", [&] {
        return nlohmann::json{{"window", window.object()->path()}, {"open", open}};
    });
}

// Rises past 1 and settles back: 0 at t = 0, about 1.1 near t = 0.58, exactly 1 at t = 1.
float easeOutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

float easeInQuad(float t) {
    return t * t;
}
float easeOutQuad(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace

// --- Selectable ------------------------------------------------------------------------------

void Selectable::onDisable() {
    // Drops the interaction state, so a control disabled in mid-press comes back unpressed and at
    // rest scale.
    pressed_ = false;
    hovered_ = false;
    scale_ = 1.0f;
    scaleVelocity_ = 0.0f;
}

// --- Toggle ----------------------------------------------------------------------------------

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    // Notifies last, so listeners already see the new isOn_ and the switched graphic.
    onValueChanged.invoke();
    valueChanged(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    applyGraphic();
}

void Toggle::applyGraphic() {
    if (SceneObject* g = graphic.get()) g->setActive(isOn_);
}

// --- Window ----------------------------------------------------------------------------------

void Window::awake() {
    if (Button* b = closeButton.get()) {
        // The listener captures a Ref instead of this, so a click does nothing once the Ref yields
        // null.
        Ref<Window> self(this);
        closeListener_ = b->onClick.addListener([self] {
            if (Window* w = self.get()) w->Close();
        });
        // Remembers the button actually subscribed to; onDestroy() must unsubscribe from that one
        // even if closeButton has been reassigned.
        listenedButton_ = closeButton;
    }
    // Content that marks the window closed keeps it hidden until Open().
    if (!open_) object()->setActive(false);
}

void Window::onEnable() {
    // Activated by something other than Open() (e.g. a SetActive event): open with the pop.
    if (!open_) {
        traceWindow(*this, true);
        open_ = true;
        begin(Phase::Opening);
    }
}

void Window::onDisable() {
    if (closing_) return;
    // If the object's own flag is still set, an ancestor was deactivated: open_ and phase_ then
    // stay as they are.
    if (!object()->activeSelf()) {
        // Deactivated directly: closed at once.
        if (open_) traceWindow(*this, false);
        open_ = false;
        phase_ = Phase::Idle;
    }
}

void Window::onDestroy() {
    if (Button* b = listenedButton_.get()) b->onClick.removeListener(closeListener_);
}

void Window::Open() {
    // A window that is closing passes this test, so Open() can reverse it midway.
    if (open_ && phase_ != Phase::Closing && object()->activeSelf()) return;
    if (!open_) traceWindow(*this, true);
    // Must be set before setActive(), or onEnable() would take this for an outside activation and
    // begin a second time.
    open_ = true;
    begin(Phase::Opening);
    object()->setActive(true);
}

void Window::Close() {
    if (!open_) return;
    traceWindow(*this, false);
    open_ = false;
    // A window that is not active in the hierarchy skips the transition and closes at once.
    if (!object()->activeInHierarchy()) {
        finishClose();
        return;
    }
    begin(Phase::Closing);
}

void Window::begin(Phase phase) {
    // Reversing mid-way starts from the matching point of the other transition.
    float progress = 0.0f;
    // The part already played becomes the part left to play. With openDuration 0.2 and
    // closeDuration 0.4, closing at t_ = 0.05 gives progress 0.75 and t_ = 0.3, leaving 0.1 s.
    if (phase_ == Phase::Opening && phase == Phase::Closing && openDuration > 0)
        progress = 1.0f - std::min(1.0f, t_ / openDuration);
    else if (phase_ == Phase::Closing && phase == Phase::Opening && closeDuration > 0)
        progress = 1.0f - std::min(1.0f, t_ / closeDuration);
    phase_ = phase;
    t_ = progress * (phase == Phase::Opening ? openDuration : closeDuration);
    startFrame_ = world().time().frameCount;
    if (auto* s = world().system<UiSystem>())
        s->animate(this);
    else if (phase == Phase::Closing)
        finishClose();
    else
        phase_ = Phase::Idle;
}

// Returns true while the transition needs more steps. Begun in frame 10 with a duration of 0.3 and
// steps of 0.1, it ends in frame 13.
bool Window::advance(float dt, int64_t frame) {
    if (phase_ == Phase::Idle) return false;
    if (frame == startFrame_) return true;  // begun during this frame: starts counting next
    t_ += dt;
    constexpr float kSlack = 1e-5f;  // summed frame times land a hair short
    if (phase_ == Phase::Opening && t_ + kSlack >= openDuration) {
        phase_ = Phase::Idle;
        onOpened.invoke();
        return false;
    }
    if (phase_ == Phase::Closing && t_ + kSlack >= closeDuration) {
        finishClose();
        return false;
    }
    return true;
}

void Window::finishClose() {
    phase_ = Phase::Idle;
    // Tells onDisable() that this deactivation is the window's own, so it leaves the state alone.
    closing_ = true;
    object()->setActive(false);
    closing_ = false;
    // Runs after the object is inactive and phase_ is Idle, so a listener sees a fully closed
    // window.
    onClosed.invoke();
}

float Window::visualScale() const {
    switch (phase_) {
        case Phase::Opening:
            // A duration of zero or less counts as finished, which also avoids dividing by it.
            return lerp(closedScale, 1.0f,
                        easeOutBack(openDuration > 0 ? std::min(1.0f, t_ / openDuration) : 1.0f));
        case Phase::Closing:
            return lerp(1.0f, closedScale,
                        easeInQuad(closeDuration > 0 ? std::min(1.0f, t_ / closeDuration) : 1.0f));
        default:
            return 1.0f;
    }
}

float Window::visualAlpha() const {
    switch (phase_) {
        case Phase::Opening:
            return easeOutQuad(openDuration > 0 ? std::min(1.0f, t_ / openDuration) : 1.0f);
        case Phase::Closing:
            // Fades linearly, unlike opening: halfway through, closing gives 0.5 where opening
            // gives 0.75.
            return 1.0f - (closeDuration > 0 ? std::min(1.0f, t_ / closeDuration) : 1.0f);
        default:
            return 1.0f;
    }
}

// --- VerticalLayout --------------------------------------------------------------------------

float VerticalLayout::measure(const SceneObject& object) const {
    float h = padding.y + padding.w;
    int n = 0;
    for (SceneObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        const RectTransform* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        // A positive childHeight overrides each child's own height. Three counted children of 40
        // with spacing 10 and vertical padding 5 + 5 measure 10 + 120 + 20 = 150.
        h += childHeight > 0 ? childHeight : rt->sizeDelta.y;
        ++n;
    }
    if (n > 1) h += spacing * float(n - 1);
    return h;
}

// --- LoadingBar and ProgressRing -------------------------------------------------------------

void LoadingBar::awake() {
    if (!fill) fill = getComponent<Image>();
    if (Image* img = fill.get()) {
        // An image that is already Filled keeps its own fill method and origin.
        if (img->type != ImageType::Filled) {
            img->type = ImageType::Filled;
            img->fillMethod = ImageFillMethod::Horizontal;
            img->fillOrigin = 0;
        }
    }
    // Pushes the stored value to the image, covering a setProgress() made before fill was
    // resolved.
    setProgress(progress_);
}

void LoadingBar::setProgress(float p) {
    progress_ = clamp01(p);
    if (Image* img = fill.get()) img->setFillAmount(progress_);
}

void ProgressRing::awake() {
    if (!image) image = getComponent<Image>();
    if (Image* img = image.get()) {
        // Unlike LoadingBar, this overwrites the fill settings even when the image is already
        // Filled.
        img->type = ImageType::Filled;
        img->fillMethod = ImageFillMethod::Radial360;
        img->fillOrigin = 2;  // top
        img->fillClockwise = true;
    }
    setFill(fill_);
}

void ProgressRing::setFill(float fraction) {
    fill_ = clamp01(fraction);
    if (Image* img = image.get()) img->setFillAmount(fill_);
}

}  // namespace engine::ui
