// The start screen loader of the main scene: shows the splash panel with the game's name and
// logo, and brings the idle features up one after another at fixed counts of 1/60 game second
// while the loading bar fills.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class SceneObject;
namespace ui {
class Image;
class LoadingBar;
class Text;
}  // namespace ui
}  // namespace engine
namespace frame {
class RD_IdleData;
}

namespace ui {

class CD_Panel;

class SplashManager : public engine::Component {
  public:
    static constexpr float kSplashSeconds = 2.5f;
    static constexpr float kLoadMaximum = 100.0f;

    frame::RD_IdleData* data = nullptr;
    CD_Panel* panelData = nullptr;
    engine::Ref<engine::SceneObject> splashPanel;
    engine::Ref<engine::ui::Text> splashGameName;
    engine::Ref<engine::ui::Image> splashGameLogo;
    engine::Ref<engine::ui::LoadingBar> gameLoadingBar;
    /// Steps of 1/60 game second counted since start.
    float gameLoadValue = 0.0f;

    /// Shows the game's name and logo: the splash panel is shown from the scene's first drawn
    /// frame, so the loader covers the HUD before anything starts.
    void awake() override { SetGameNameAndGameLogo(); }
    /// Clears the idle record's load flags (not loadReward) and shows the splash panel.
    void start() override;
    /// Counts one for every 1/60 game second of the frame, running the stage of each new count
    /// (20, 40, 60, 80, 100, by exact value), and fills the bar.
    void update() override;
    void SetGameNameAndGameLogo();
    engine::Routine Splash();
    /// The load has counted to its end and the splash panel is gone: the HUD is the player's.
    bool Finished() const;

  private:
    void countOne();
};

}  // namespace ui
