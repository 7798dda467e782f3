// Whether this launch of the game is its first run. "HasPlayed" is read once per launch (by the
// first component that asks) and the answer is kept for the rest of the launch, so the order in
// which Variables and the tutorial panel start, and scene reloads, do not change it.
#pragma once

namespace engine {
class PreferenceStore;
}

namespace frame {

class LaunchState {
  public:
    /// The parts of the game that take a first-run path once per launch.
    enum class FirstRunUser { Variables = 0, TutorialPanel = 1 };

    /// Whether this launch is a first run ("HasPlayed" was 0 or missing when first asked).
    /// A null store counts as a first run.
    static bool IsFirstRun(const engine::PreferenceStore* prefs);
    /// True exactly once per launch for each user, and only on a first run: the caller takes
    /// its first-run path. Every other call (later launches, reloads of the scene) is false.
    static bool ClaimFirstRun(const engine::PreferenceStore* prefs, FirstRunUser user);
    /// Forgets what was read, as a fresh launch of the process would (tests).
    static void BeginNewLaunch();

  private:
    static inline bool known_ = false;
    static inline bool firstRun_ = false;
    static inline bool claimed_[2] = {false, false};
};

}  // namespace frame
