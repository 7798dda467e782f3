#include "ui/window_manager.h"

#include "frame/reference_manager.h"

namespace ui {

void WindowManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ui
