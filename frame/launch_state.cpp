/*
 * Reads the first-run flag once, caches the answer, and hands it to each user one time.
 */
#include "frame/launch_state.h"

#include "engine/core/prefs.h"
#include "frame/pref_keys.h"

namespace frame {

bool LaunchState::IsFirstRun(const engine::PreferenceStore* prefs) {
    if (!known_) {
        known_ = true;
        firstRun_ = !prefs || prefs->getInt(keys::HasPlayed, 0) == 0;
    }
    return firstRun_;
}

bool LaunchState::ClaimFirstRun(const engine::PreferenceStore* prefs, FirstRunUser user) {
    // The cached answer lets a claimant store HasPlayed = 1 without spoiling the other user's
    // later claim.
    const bool first = IsFirstRun(prefs);
    bool& claimed = claimed_[static_cast<int>(user)];
    if (!first || claimed) return false;
    claimed = true;
    return true;
}

void LaunchState::BeginNewLaunch() {
    known_ = false;
    firstRun_ = false;
    claimed_[0] = claimed_[1] = false;
}

}  // namespace frame
