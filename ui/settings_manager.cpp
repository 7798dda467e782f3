#include "ui/settings_manager.h"

#include "frame/reference_manager.h"

namespace ui {

void SettingsManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ui
