// The game's periodic save, the same on every front end: once a frame the game loop asks it,
// and when at least `kInterval` game seconds have passed since the last save and the state has
// changed, the idle values go into the preference store and the store is written. An unchanged
// state writes nothing. Saves made elsewhere (a level win, a capacity upgrade, a pause) count as
// the last save too.
#pragma once

#include <cstdint>

namespace engine {
class PreferenceStore;
}

namespace app {

class SaveSchedule {
  public:
    /// Game seconds from one save to the next periodic one.
    static constexpr double kInterval = 10.0;
    /// After an unchanged look, the next look comes this much later (not every frame).
    static constexpr double kRecheck = 1.0;

    /// Once per frame, after the world stepped. `now`: the game clock in seconds. `collect`
    /// puts the state held outside the store into it (may be null). Returns true when it saved.
    bool afterFrame(double now, engine::PreferenceStore& prefs, void (*collect)());

  private:
    double nextLook_ = kInterval;
    int64_t savesSeen_ = 0;
};

}  // namespace app
