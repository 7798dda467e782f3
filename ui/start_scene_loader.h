// Start scene: loads the scene "Main" after a few frames.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace ui {

class StartSceneLoader : public engine::Component {
  public:
    /// Frame ticks before the load is requested.
    int32_t framesBeforeLoad = 5;
    std::string sceneName = "Main";

    void update() override;

  private:
    int32_t frames_ = 0;
    bool requested_ = false;
};

}  // namespace ui
