// The start scene: after one frame it loads the scene "Main" in the background with its
// activation held back, waits 5 seconds, then lets the main scene replace the start scene.
#pragma once

#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class SceneLoadOperation;
namespace ui {
class LoadingBar;
}
}  // namespace engine

namespace ui {

class SplaceScreen : public engine::Component {
  public:
    static constexpr const char* kMainScene = "Main";
    static constexpr float kHoldSeconds = 5.0f;

    void start() override;
    engine::Routine LoadMain();
    /// The background load, once started (for the title's bar and for tests).
    const engine::SceneLoadOperation* loadOperation() const { return load_.get(); }

  private:
    std::shared_ptr<engine::SceneLoadOperation> load_;
};

/// Presentation of the start scene: fills a loading bar over `seconds` of game time.
class StartLoadingBar : public engine::Component {
  public:
    float seconds = SplaceScreen::kHoldSeconds;
    engine::Ref<engine::ui::LoadingBar> loadingBar;

    void update() override;

  private:
    float elapsed_ = 0.0f;
};

}  // namespace ui
