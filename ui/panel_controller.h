// The registration point of the interface shell for the hub.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/game_status.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class GamePreferences;
class RD_IdleData;
}  // namespace frame

namespace ui {

class PanelController : public engine::Component, public frame::SingleInstance<PanelController> {
  public:
    static constexpr const char* kFallbackName = "PanelController";

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::GameStatus gameStatus = frame::GameStatus::Menu;
    frame::GamePreferences* gamePreferences = nullptr;
    frame::RD_IdleData* data = nullptr;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Bound to a button; does nothing.
    void TapTapButton() {}
};

}  // namespace ui
