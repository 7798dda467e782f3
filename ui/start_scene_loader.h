// The start scene: after one frame it loads the scene "Main" in the background with its
// activation held back, and lets the main scene replace the start scene after 5 seconds, or as
// soon as the player taps once the main scene is ready behind it.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class SceneLoadOperation;
namespace ui {
class LoadingBar;
class Text;
}  // namespace ui
}  // namespace engine

namespace ui {

class SplaceScreen : public engine::Component {
  public:
    static constexpr const char* kMainScene = "Main";
    static constexpr float kHoldSeconds = 5.0f;

    void start() override;
    /// Notes a tap (a press anywhere) once the main scene is ready.
    void update() override;
    engine::Routine LoadMain();
    /// The background load, once started (for the title's bar and for tests).
    const engine::SceneLoadOperation* loadOperation() const { return load_.get(); }
    /// The main scene is prepared: a tap passes the title.
    bool ready() const;
    /// How far the main scene's load has got, 0..1 (1: ready to show).
    float progress() const;

  private:
    std::shared_ptr<engine::SceneLoadOperation> load_;
    bool tapped_ = false;
};

/// Presentation of the start scene: its loading bar shows how far the main scene's load has
/// got (the SplaceScreen on the same object; without one it fills over `seconds` of game
/// time), and once the main scene is ready its label says a tap starts (`readyText`).
class StartLoadingBar : public engine::Component {
  public:
    float seconds = SplaceScreen::kHoldSeconds;
    engine::Ref<engine::ui::LoadingBar> loadingBar;
    engine::Ref<engine::ui::Text> label;
    std::string readyText;

    void start() override;
    void update() override;

  private:
    engine::Ref<SplaceScreen> screen_;
    float elapsed_ = 0.0f;
};

}  // namespace ui
