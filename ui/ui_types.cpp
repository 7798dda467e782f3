/*
 * Makes the interface shell's components known to the engine's registry, binding the names used in
 * content to member pointers and to callable operations. registerTypes() first runs the guide and
 * investor registration, then passes a one-time guard before adding its own components and those
 * of registerShellTypes(). Two components also get a validation function, which receives the
 * loaded object and reports bad content through the load context, naming the field at fault. Those
 * checks matter because the tutorial code quietly skips some unset references at run time, so a
 * mistake in the content would otherwise show only as something not appearing.
 */
#include "ui/ui_types.h"

#include <string>

#include "engine/content/registry.h"
#include "engine/render/render_components.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "guide/guide_types.h"
#include "investor/investor_gift.h"
#include "ui/cd_panel.h"
#include "ui/panel_controller.h"
#include "ui/settings_manager.h"
#include "ui/sfx_controller.h"
#include "ui/start_scene_loader.h"
#include "ui/tutorial_line_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/window_manager.h"

namespace ui {

namespace {

// Stores the field name before calling error(), so that the name is already in the context when
// the message is raised. A reference that is set leaves the context untouched.
void requireSet(bool set, const char* field, engine::LoadContext& ctx) {
    if (set) return;
    ctx.field = field;
    ctx.error("required reference is not set");
}

}  // namespace

void registerTypes() {
    // These two calls come before the guard, so they run on every call of registerTypes(), not
    // just the first.
    guide::registerTypes();     // the guide line follows the hint planner
    investor::registerTypes();  // the investor badge the guide shows when it is over
    // Set before the registrations below, so a nested or repeated call returns here and does not
    // add the same names to the registry twice.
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
    using WM = WindowManager;
    // There is no validation step for this component: its methods test data, panelData, the labels
    // and the windows before using them, so an unset one leaves that part of the display as it
    // was.
    r.component<WindowManager>("WindowManager")
        .field("referenceManager", &WM::referenceManager)
        .field("data", &WM::data)
        .field("moneyText", &WM::moneyText)
        .field("moneyStateText", &WM::moneyStateText)
        .field("panelData", &WM::panelData)
        .field("RandomRewardWindow", &WM::RandomRewardWindow)
        .field("StatsWindow", &WM::StatsWindow)
        .field("SettingsWindow", &WM::SettingsWindow)
        .field("BoostWindow", &WM::BoostWindow)
        .field("WorldWindow", &WM::WorldWindow)
        .field("BuildWindow", &WM::BuildWindow)
        .field("UpgradeWindow", &WM::UpgradeWindow)
        .field("gameLogos", &WM::gameLogos)
        .field("rewardButtonsContainer", &WM::rewardButtonsContainer)
        .op("IncreaseMoney", &WM::IncreaseMoney)
        .op("DecreaseMoney", &WM::DecreaseMoney)
        .op("IdleButton", &WM::IdleButton)
        .op("OpenRandomRewardWindow", &WM::OpenRandomRewardWindow)
        .op("OpenStatsWindow", &WM::OpenStatsWindow)
        .op("OpenSettingsWindow", &WM::OpenSettingsWindow)
        .op("OpenBoostWindow", &WM::OpenBoostWindow)
        .op("OpenWorldWindow", &WM::OpenWorldWindow)
        .op("OpenBuildWindow", &WM::OpenBuildWindow)
        .op("OpenUpgradeWindow", &WM::OpenUpgradeWindow)
        .op("SetGameLogo", &WM::SetGameLogo);
    r.component<SettingsManager>("SettingsManager")
        .field("referenceManager", &SettingsManager::referenceManager);
    // Behind the guard, so it runs once through this path, unlike the two calls at the top.
    registerShellTypes();
    r.component<TutorialManager>("TutorialManager")
        .field("referenceManager", &TutorialManager::referenceManager)
        .field("tutorialID", &TutorialManager::tutorialID)
        .field("investorObj", &TutorialManager::investorObj)
        .field("tutorialParent", &TutorialManager::tutorialParent)
        .field("tutorialSections", &TutorialManager::tutorialSections)
        .required()
        .op("TipsButton", &TutorialManager::TipsButton)
        .validate([](const TutorialManager& t, engine::LoadContext& ctx) {
            // TutorialManager::finish() tests both objects and skips an unset one without a
            // message, so a missing reference is reported here.
            requireSet(bool(t.investorObj), "investorObj", ctx);
            requireSet(bool(t.tutorialParent), "tutorialParent", ctx);
            // With no pages, the first TipsButton press would raise tutorialID from 0 to 1, find
            // no page there and close the panel at once.
            if (t.tutorialSections.empty()) {
                ctx.field = "tutorialSections";
                ctx.error("the panel needs at least one page");
            }
        });
    r.component<TutorialLineManager>("TutorialLineManager")
        .field("referenceManager", &TutorialLineManager::referenceManager)
        .field("tutorialPoint", &TutorialLineManager::tutorialPoint)
        .required()
        .field("line", &TutorialLineManager::line)
        .required()
        .field("player", &TutorialLineManager::player)
        .required()
        .field("counter", &TutorialLineManager::counter)
        .field("hints", &TutorialLineManager::hints)
        .field("planner", &TutorialLineManager::planner)
        .field("hintLine", &TutorialLineManager::hintLine)
        .field("hintEnd", &TutorialLineManager::hintEnd)
        .field("hintLabelReach", &TutorialLineManager::hintLabelReach)
        .field("hintCard", &TutorialLineManager::hintCard)
        .field("hintLabel", &TutorialLineManager::hintLabel)
        .op("setCounter", &TutorialLineManager::setCounter)
        .op("setDisableLine", &TutorialLineManager::setDisableLine)
        .op("doneTutorial", &TutorialLineManager::doneTutorial)
        .validate([](const TutorialLineManager& t, engine::LoadContext& ctx) {
            // The empty case is tested first because the message below computes size() - 1, which
            // would wrap around for an empty list. With three targets, a counter of 3 is rejected
            // with "must index a target (0 to 2)".
            if (t.tutorialPoint.empty()) {
                ctx.field = "tutorialPoint";
                ctx.error("the guide needs at least one target");
            } else if (t.counter < 0 || size_t(t.counter) >= t.tutorialPoint.size()) {
                ctx.field = "counter";
                ctx.error("must index a target (0 to " +
                          std::to_string(t.tutorialPoint.size() - 1) + ")");
            }
            // Each unset entry is reported under its own index, such as "tutorialPoint[2]". The
            // temporary string lives until requireSet returns, so the name is valid during the
            // call.
            for (size_t i = 0; i < t.tutorialPoint.size(); ++i)
                requireSet(bool(t.tutorialPoint[i]),
                           ("tutorialPoint[" + std::to_string(i) + "]").c_str(), ctx);
            // The planner and the hint line are needed only when hints are switched on. hintEnd,
            // hintCard and hintLabel are not checked, so content may leave them out.
            if (t.hints) {
                requireSet(bool(t.planner), "planner", ctx);
                requireSet(bool(t.hintLine), "hintLine", ctx);
            }
        });
}

}  // namespace ui
