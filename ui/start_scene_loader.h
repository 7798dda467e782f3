// Start scene: shows the title with a filling loading bar, then loads the scene "Main".
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/controls.h"

namespace ui {

class StartSceneLoader : public engine::Component {
  public:
    /// Frame ticks before the load is requested.
    int32_t framesBeforeLoad = 5;
    std::string sceneName = "Main";
    /// Optional bar that fills as the frames pass.
    engine::Ref<engine::ui::LoadingBar> loadingBar;

    void update() override;

  private:
    int32_t frames_ = 0;
    bool requested_ = false;
};

}  // namespace ui
