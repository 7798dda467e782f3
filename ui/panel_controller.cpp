/*
 * Keeps the hub passed to OnEnableInit in referenceManager for later use.
 */
#include "ui/panel_controller.h"

#include "frame/reference_manager.h"

namespace ui {

void PanelController::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ui
