#include "ui/tutorial_line_manager.h"

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"

namespace ui {

void TutorialLineManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

bool TutorialLineManager::isFinished() const {
    return false;
}

void TutorialLineManager::update() {}

void TutorialLineManager::setCounter() {}

void TutorialLineManager::setDisableLine() {}

void TutorialLineManager::doneTutorial() {}

}  // namespace ui
