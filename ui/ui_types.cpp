#include "ui/ui_types.h"

#include "engine/content/registry.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "ui/panel_controller.h"
#include "ui/tutorial_line_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/window_manager.h"

namespace ui {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.component<PanelController>("PanelController")
        .field("referenceManager", &PanelController::referenceManager)
        .field("gameStatus", &PanelController::gameStatus)
        .field("gamePreferences", &PanelController::gamePreferences)
        .field("data", &PanelController::data)
        .op("TapTapButton", &PanelController::TapTapButton);
    registerShellTypes();
    r.component<WindowManager>("WindowManager")
        .field("referenceManager", &WindowManager::referenceManager);
    r.component<TutorialManager>("TutorialManager")
        .field("referenceManager", &TutorialManager::referenceManager)
        .field("tutorialID", &TutorialManager::tutorialID)
        .field("investorObj", &TutorialManager::investorObj)
        .field("tutorialParent", &TutorialManager::tutorialParent)
        .field("tutorialSections", &TutorialManager::tutorialSections);
    r.component<TutorialLineManager>("TutorialLineManager")
        .field("referenceManager", &TutorialLineManager::referenceManager);
}

}  // namespace ui
