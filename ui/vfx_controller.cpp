/*
 * Routes the success, fail and bonus requests into one shared loop, passing the chosen list by
 * address.
 */
#include "ui/vfx_controller.h"

#include "engine/render/render_components.h"
#include "frame/reference_manager.h"

namespace ui {

void VFX_Controller::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void VFX_Controller::PlaySuccessVFX() {
    PlaySpesificVFX(&successVFX, 0);
}

void VFX_Controller::PlayFailVFX() {
    PlaySpesificVFX(&failVFX, 0);
}

void VFX_Controller::PlayBonusVFX() {
    PlaySpesificVFX(&bonusVFX, 0);
}

void VFX_Controller::PlaySpesificVFX(const ParticleList* vfxList, int /*no*/) {
    // A null list plays nothing, just as an empty one does.
    if (!vfxList) return;
    for (const auto& effect : *vfxList)
        if (auto* particles = effect.get()) particles->Play();
}

}  // namespace ui
