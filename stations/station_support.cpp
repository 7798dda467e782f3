/*
 * Lookups that absorb missing pieces, giving 0 or null, so station code can chain them without
 * checking each step.
 */
#include "stations/station_support.h"

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "stack/player_collectable.h"
#include "ui/tutorial_line_manager.h"

namespace stations {

int32_t tutorialFlag(engine::World& world) {
    engine::PreferenceStore* prefs = world.services().prefs;
    return prefs ? prefs->getInt(frame::keys::Tutorial, 0) : 0;
}

ui::TutorialLineManager* tutorialLine() {
    return ui::TutorialLineManager::_instance.get();
}

// Accepts null, so callers can pass on whatever a relay's triggeredObject reference currently
// yields.
stack::PlayerCollectable* stackOf(engine::SceneObject* object) {
    return object ? object->getComponent<stack::PlayerCollectable>() : nullptr;
}

}  // namespace stations
