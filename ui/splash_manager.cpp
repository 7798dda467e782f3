/*
 * Covers the main scene with a splash panel while a counter switches the idle features on in
 * stages. Two timers run side by side: the routine begun in `start()` shows the panel and hides it
 * after 2.5 seconds, while `update()` passes each 1/60 game second to `countOne()`. The stages
 * write flags into the shared idle record, and some also initialize the matching manager. 100
 * counts take about 1.67 game seconds, and `Finished()` waits for both the count and the panel.
 */
#include "ui/splash_manager.h"

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_ticks.h"
#include "frame/idle_data.h"
#include "idle/build.h"
#include "idle/reward_manager.h"
#include "idle/upgrade.h"
#include "ui/cd_panel.h"

namespace ui {

void SplashManager::start() {
    if (data) {
        data->loadUpgrade = false;
        data->loadBuild = false;
        data->loadBoost = false;
        data->loadIdleManager = false;
    }
    startRoutine(Splash());
}

engine::Routine SplashManager::Splash() {
    if (auto* panel = splashPanel.get()) panel->setActive(true);
    co_await engine::WaitSeconds{kSplashSeconds};
    if (auto* panel = splashPanel.get()) panel->setActive(false);
}

bool SplashManager::Finished() const {
    const engine::SceneObject* panel = splashPanel.get();
    // A missing panel counts as gone, and so does one hidden through its parent, so neither can
    // hold this at false.
    return gameLoadValue >= kLoadMaximum && !(panel && panel->activeInHierarchy());
}

void SplashManager::SetGameNameAndGameLogo() {
    if (!panelData) return;
    if (auto* name = splashGameName.get()) name->setText(panelData->gameName);
    if (auto* logo = splashGameLogo.get()) logo->sprite = panelData->gameLogo;
}

void SplashManager::update() {
    // The count rises by one every 1/60 game second, so the features come up at the same game
    // time at any frame rate; a slow frame passes several counts and runs each one's stage.
    const int64_t steps = frame::ticksThisFrame(world().time());
    for (int64_t i = 0; i < steps; ++i) countOne();
    if (steps > 0)
        if (auto* bar = gameLoadingBar.get()) bar->setProgress(gameLoadValue / kLoadMaximum);
}

// The count goes on rising after 100, but later values match no stage, so a stage is not run
// again.
void SplashManager::countOne() {
    gameLoadValue += 1.0f;
    // Exact matches: the count starts at 0 and rises by whole steps.
    int stage = 0;
    if (gameLoadValue == 20.0f)
        stage = 20;
    else if (gameLoadValue == 40.0f)
        stage = 40;
    else if (gameLoadValue == 60.0f)
        stage = 60;
    else if (gameLoadValue == 80.0f)
        stage = 80;
    else if (gameLoadValue == 100.0f)
        stage = 100;
    if (stage == 0) return;
    engine::traceEvent("loader", [&] { return nlohmann::json{{"stage", stage}}; });
    switch (stage) {
        case 20:
            if (data) data->loadIdleManager = true;
            break;
        case 40:
            // The flag is set before `Initialize()`, so code reached from that call already finds
            // it true. It is set even when there is no manager instance to initialize.
            if (data) data->loadReward = true;
            if (auto* rewards = idle::RewardManager::Instance()) rewards->Initialize();
            break;
        case 60:
            if (data) data->loadBoost = true;
            break;
        case 80:
            if (data) data->loadBuild = true;
            if (auto* build = idle::Build::Instance()) build->Initialize();
            break;
        case 100:
            if (data) data->loadUpgrade = true;
            if (auto* research = idle::Upgrade::Instance()) research->Initialize();
            break;
        default:
            break;
    }
}

}  // namespace ui
