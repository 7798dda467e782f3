#include "ui/audio_manager.h"

#include "frame/reference_manager.h"

namespace ui {

void AudioManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

}  // namespace ui
