// Variables: restores the idle values from the preference store at start and saves them when
// the game is left (quit, pause, scene unload).
#pragma once

#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class PreferenceStore;
}

namespace frame {

class ReferenceManager;
class RD_IdleData;
class RewardData;
class BoostData;

class Variables : public engine::Component {
  public:
    engine::Ref<ReferenceManager> referenceManager;
    RD_IdleData* data = nullptr;
    RewardData* rewardData = nullptr;
    /// The running boost's remaining time is saved ("boostTime") and resumed.
    BoostData* boostData = nullptr;

    void OnEnableInit(ReferenceManager* hub);
    /// First run: marks the game as played and loaded. Later runs: GetVariables().
    void start() override;
    void onApplicationQuit() override;
    void onApplicationPause(bool paused) override;
    void onSceneUnload() override;
    void onDestroy() override;

    /// Restores world, balance, total earned, pending rewards, the income multiplier and a boost
    /// that was running (without one, a saved multiplier above 1 comes back as 1).
    void GetVariables();
    /// Writes the idle values to the store: the five of the key table and "boostTime"; then
    /// the other parts' save steps (frame/save_steps.h) put their state in beside them.
    void SaveGame();

    /// The balance last seen by a Variables component in this process (for the run report);
    /// empty when no Variables with a data record has run.
    static std::optional<double> reportedBalance;

    /// SaveGame() of the Variables of the running scene, if one has started: the game loop's
    /// periodic save puts the idle values in the store before it writes the store.
    static void SaveRunning();

  private:
    engine::PreferenceStore* prefs() const;
    void saveAndFlush();
    void noteBalance();

    static Variables* running_;
};

/// Adds the balance and the saved idle keys to the run report (once per process).
void registerSavedGameReport();

}  // namespace frame
