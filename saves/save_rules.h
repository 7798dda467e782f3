// What each key of the saved game may hold: read back from the file, a value of the wrong type
// or out of its range is repaired on its own and the rest of the game is kept.
#pragma once

namespace engine {
class PreferenceStore;
}

namespace saves {

/// Declares the game's keys on `store`; call before the store is opened.
void declareSaveRules(engine::PreferenceStore& store);

}  // namespace saves
