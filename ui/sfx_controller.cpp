/*
 * Plays sound effects by passing each named request to PlaySpesificSFX, which holds the one null
 * test for them all.
 */
#include "ui/sfx_controller.h"

#include "engine/audio/audio_source.h"
#include "frame/reference_manager.h"

namespace ui {

void SFX_Controller::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void SFX_Controller::PlayClickSound() {
    PlaySpesificSFX(clickSFX);
}

void SFX_Controller::PlaySuccessSound() {
    PlaySpesificSFX(successSFX);
}

void SFX_Controller::PlayFailSound() {
    PlaySpesificSFX(failSFX);
}

void SFX_Controller::PlayBonusSound() {
    PlaySpesificSFX(bonusSFX);
}

// The reference is resolved on each call, so a source that has since gone is skipped silently.
void SFX_Controller::PlaySpesificSFX(const engine::Ref<engine::AudioSource>& audio) {
    if (auto* source = audio.get()) source->Play();
}

}  // namespace ui
