// One short notice on the HUD when the save had to be repaired ("存档已修复") or was loaded from
// a backup because the save itself could not be read: never a silent new game.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Text;
}
namespace ui {
class SplashManager;
}

namespace saves {

class SaveNotice : public engine::Component {
  public:
    /// Shown while the notice is up (inactive otherwise).
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::ui::Text> label;
    std::string repairedText;
    std::string restoredText;
    /// Game seconds the notice stays up once nothing covers it.
    float showSeconds = 4.0f;
    /// The main scene's loader, which covers the HUD when the notice comes up: the notice's
    /// time runs only once it has finished, so the player sees the notice for all of it.
    engine::Ref<ui::SplashManager> loader;

    void start() override;
    void update() override;

    /// What the last notice said (for the run report); empty when none was shown.
    static inline std::string reportedNotice;

  private:
    float remaining_ = 0.0f;
    bool checked_ = false;
};

/// The notice's content registration and its line in the run report.
void registerTypes();

}  // namespace saves
