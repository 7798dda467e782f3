#include "ui/tutorial_manager.h"

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"

namespace ui {

void TutorialManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void TutorialManager::start() {
    engine::PreferenceStore* prefs = world().services().prefs;
    // The first-run answer is read once per launch and shared with Variables, so the panel shows
    // on the first launch whichever of the two starts first, and a level reload never shows it
    // again.
    if (frame::LaunchState::ClaimFirstRun(prefs, frame::LaunchState::FirstRunUser::TutorialPanel)) {
        if (prefs) prefs->setInt(frame::keys::HasPlayed, 1);
        if (auto* panel = tutorialParent.get()) panel->setActive(true);
        return;
    }
    finish();
}

void TutorialManager::finish() {
    done_ = true;
    if (auto* panel = tutorialParent.get()) panel->setActive(false);
    if (auto* investor = investorObj.get()) investor->setActive(true);
}

void TutorialManager::TipsButton() {
    if (done_) return;
    ++tutorialID;
    for (auto& page : tutorialSections)
        if (auto* p = page.get()) p->setActive(false);
    if (tutorialID >= 0 && size_t(tutorialID) < tutorialSections.size()) {
        if (auto* p = tutorialSections[size_t(tutorialID)].get()) p->setActive(true);
        return;
    }
    finish();
}

}  // namespace ui
