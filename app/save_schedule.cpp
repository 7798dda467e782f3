#include "app/save_schedule.h"

#include "engine/core/prefs.h"

namespace app {

bool SaveSchedule::afterFrame(double now, engine::PreferenceStore& prefs, void (*collect)()) {
    if (prefs.savesCompleted() != savesSeen_) {
        // Saved since the last frame by the game itself: the interval starts again from there.
        savesSeen_ = prefs.savesCompleted();
        nextLook_ = now + kInterval;
        return false;
    }
    if (now + 1e-9 < nextLook_) return false;
    if (collect) collect();
    if (!prefs.dirty()) {
        nextLook_ = now + kRecheck;
        return false;
    }
    // A failed write keeps the store dirty; the next try waits a whole interval (one error line
    // per try, not one per frame).
    const bool saved = prefs.save() && prefs.savesCompleted() != savesSeen_;
    savesSeen_ = prefs.savesCompleted();
    nextLook_ = now + kInterval;
    return saved;
}

}  // namespace app
