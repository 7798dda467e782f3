#include "ui/start_scene_loader.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace ui {

namespace {

// DRIFTWOOD_QUICK=1 (the browser page's ?quick, for load-time tests): no hold. Outside the
// routine: GCC 12 mishandles a temporary string inside a co_await's operand.
float holdSeconds() {
    const char* quick = std::getenv("DRIFTWOOD_QUICK");
    return quick && std::string(quick) == "1" ? 0.0f : SplaceScreen::kHoldSeconds;
}

}  // namespace

void SplaceScreen::start() {
    startRoutine(LoadMain());
}

bool SplaceScreen::ready() const {
    return load_ && load_->progress() >= 0.9f;
}

float SplaceScreen::progress() const {
    return load_ ? std::min(load_->progress() / 0.9f, 1.0f) : 0.0f;
}

void SplaceScreen::update() {
    const engine::Input* input = world().services().input;
    if (ready() && input && input->pointerPressed()) tapped_ = true;
}

engine::Routine SplaceScreen::LoadMain() {
    co_await engine::NextFrame{};
    load_ = world().loadSceneAsync(kMainScene, false);
    // The hold is the longest wait: a tap passes the title once the island is ready.
    const double until = world().time().time + double(holdSeconds());
    co_await engine::WaitUntil([this, until] { return tapped_ || world().time().time >= until; });
    load_->allowSceneActivation = true;
}

void StartLoadingBar::start() {
    screen_.reset(getComponent<SplaceScreen>());
}

void StartLoadingBar::update() {
    elapsed_ += world().time().deltaTime;
    const SplaceScreen* screen = screen_.get();
    if (auto* bar = loadingBar.get()) {
        if (screen)
            bar->setProgress(screen->progress());
        else
            bar->setProgress(seconds > 0 ? elapsed_ / seconds : 1.0f);
    }
    if (auto* text = label.get();
        text && screen && screen->ready() && !readyText.empty() && text->text != readyText)
        text->setText(readyText);
}

}  // namespace ui
