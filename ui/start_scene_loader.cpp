#include "ui/start_scene_loader.h"

#include <cstdlib>
#include <string>

#include "engine/scene/world.h"
#include "engine/ui/controls.h"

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

engine::Routine SplaceScreen::LoadMain() {
    co_await engine::NextFrame{};
    load_ = world().loadSceneAsync(kMainScene, false);
    co_await engine::WaitSeconds{holdSeconds()};
    load_->allowSceneActivation = true;
}

void StartLoadingBar::update() {
    auto* bar = loadingBar.get();
    if (!bar) return;
    elapsed_ += world().time().deltaTime;
    bar->setProgress(seconds > 0 ? elapsed_ / seconds : 1.0f);
}

}  // namespace ui
