// Plays the game's particle effects on request. Callers test the VFX switch of
// GamePreferences; this holder plays whatever it is asked to.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace engine {
class ParticleSystem;
}
namespace frame {
class ReferenceManager;
}

namespace ui {

using ParticleList = std::vector<engine::Ref<engine::ParticleSystem>>;

class VFX_Controller : public engine::Component, public frame::SingleInstance<VFX_Controller> {
  public:
    static constexpr const char* kFallbackName = "VFX";

    engine::Ref<frame::ReferenceManager> referenceManager;
    ParticleList successVFX;
    ParticleList failVFX;
    ParticleList bonusVFX;

    /// Publishes this controller as the single instance (a later enabled one replaces it).
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);

    /// Each plays every effect of its list in order.
    void PlaySuccessVFX();
    void PlayFailVFX();
    void PlayBonusVFX();
    /// Plays every effect of `vfxList` in order; `no` is not used. A missing effect in the list
    /// (never set, or its object gone) is skipped.
    void PlaySpesificVFX(const ParticleList* vfxList, int no);
    void GetSuccessVFX() {}
    void GetFailVFX() {}
    void GetBonusVFX() {}
};

}  // namespace ui
