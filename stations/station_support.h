// Small helpers shared by the stations: the saved tutorial flag, the guide line manager, and
// the carried stack of the object a relay reports.
#pragma once

#include <cstdint>

namespace engine {
class World;
class SceneObject;
}  // namespace engine
namespace stack {
class PlayerCollectable;
}
namespace ui {
class TutorialLineManager;
}

namespace stations {

/// The saved "Tutorial" value (0 when there is no store or no key).
int32_t tutorialFlag(engine::World& world);
/// The single guide line manager, or null.
ui::TutorialLineManager* tutorialLine();
/// The carried stack on `object`, or null.
stack::PlayerCollectable* stackOf(engine::SceneObject* object);

}  // namespace stations
