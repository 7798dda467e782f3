#include "ui/start_scene_loader.h"

#include "engine/scene/world.h"
#include "engine/ui/controls.h"

namespace ui {

void SplaceScreen::start() {
    startRoutine(LoadMain());
}

engine::Routine SplaceScreen::LoadMain() {
    co_await engine::NextFrame{};
    load_ = world().loadSceneAsync(kMainScene, false);
    co_await engine::WaitSeconds{kHoldSeconds};
    load_->allowSceneActivation = true;
}

void StartLoadingBar::update() {
    auto* bar = loadingBar.get();
    if (!bar) return;
    elapsed_ += world().time().deltaTime;
    bar->setProgress(seconds > 0 ? elapsed_ / seconds : 1.0f);
}

}  // namespace ui
