// The hub: one reference to each manager of the scene, set in the authored scene. It has no
// behaviour of its own; GameController hands it to the managers.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace ui {
class PanelController;
class CameraController;
class SFX_Controller;
class VFX_Controller;
class SettingsManager;
class TutorialManager;
}  // namespace ui
namespace idle {
class IdleManager;
class Build;
class Upgrade;
class BoostManager;
class RewardManager;
class StatsManager;
class WorldManager;
}  // namespace idle

namespace frame {

class GameController;
class Variables;
class TimeManager;
class GameMechanic;

class ReferenceManager : public engine::Component {
  public:
    engine::Ref<GameController> gameController;
    engine::Ref<ui::PanelController> panelController;
    engine::Ref<Variables> variables;
    engine::Ref<TimeManager> timeManager;
    engine::Ref<ui::CameraController> cameraController;
    engine::Ref<ui::SFX_Controller> sfxController;
    engine::Ref<ui::VFX_Controller> vfxController;
    engine::Ref<GameMechanic> gameMechanic;
    engine::Ref<idle::IdleManager> idleManager;
    engine::Ref<idle::Build> build;
    engine::Ref<idle::Upgrade> upgrade;
    engine::Ref<idle::BoostManager> boostManager;
    engine::Ref<idle::RewardManager> rewardManager;
    engine::Ref<ui::SettingsManager> settingsManager;
    engine::Ref<idle::StatsManager> statsManager;
    engine::Ref<ui::TutorialManager> tutorialManager;
    engine::Ref<idle::WorldManager> worldManager;
};

/// Receives the hub like any manager; no other behaviour. Other components may keep a
/// reference to it.
class GameMechanic : public engine::Component {
  public:
    engine::Ref<ReferenceManager> referenceManager;
    void OnEnableInit(ReferenceManager* hub) { referenceManager = hub; }
};

/// Marks the player's scene object.
class Player : public engine::Component {};

}  // namespace frame
