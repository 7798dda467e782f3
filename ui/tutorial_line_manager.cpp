#include "ui/tutorial_line_manager.h"

#include "frame/reference_manager.h"

namespace ui {

void TutorialLineManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void TutorialLineManager::setCounter() {}

void TutorialLineManager::setDisableLine() {}

void TutorialLineManager::doneTutorial() {}

}  // namespace ui
