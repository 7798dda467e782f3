// Small presentation components: Destroy (removes its object after a delay), GIFSprite
// (flip-book of an interface image on the game clock) and FPSDisplay (average frame rate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace ui {

class Destroy : public engine::Component {
  public:
    /// Removes this component's object after `delay` seconds of game time, unless the
    /// component goes first.
    void DestroyObj(float delay);
    engine::Routine CorDestroy(float delayValue);
};

class GIFSprite : public engine::Component {
  public:
    int32_t fps = 10;
    /// The frames in order (sprite names).
    std::vector<std::string> sprites;
    /// The image on the same object, looked up at start.
    engine::Ref<engine::ui::Image> image;
    /// The flip-book runs only while true.
    bool batteryState = false;

    void start() override;
    /// Shows sprites[floor(game clock x fps) mod count]. With no frames it shows nothing.
    void update() override;

  private:
    int64_t shown_ = -1;
};

class FPSDisplay : public engine::Component {
  public:
    /// The last value shown: frames since the start over seconds of game clock.
    int32_t avgFrameRate = 0;
    engine::Ref<engine::ui::Text> display_Text;

    void update() override;

  private:
    int64_t shownRate_ = -1;
};

}  // namespace ui
