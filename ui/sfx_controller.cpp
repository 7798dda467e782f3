#include "ui/sfx_controller.h"

#include "frame/reference_manager.h"

namespace ui {

void SFX_Controller::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void SFX_Controller::PlayClickSound() {}

}  // namespace ui
