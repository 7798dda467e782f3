#include "ui/vfx_controller.h"

#include "frame/reference_manager.h"

namespace ui {

void VFX_Controller::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ui
