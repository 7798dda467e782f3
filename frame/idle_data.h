// The run-time records of the idle layer. They are authored assets: every run starts from the
// authored values, and only what Variables writes to the preference store survives a restart.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content/asset.h"

namespace frame {

/// The money of the idle layer by where it came from and where it went, since the save was
/// made (saved beside the balance).
struct MoneyLedger {
    enum Source : uint8_t { Income, Taps, Rewards, Offline, Goals, SourceCount };
    enum Kind : uint8_t { Build, Research, World, KindCount };
    static constexpr const char* kSourceNames[SourceCount] = {"income", "taps", "rewards",
                                                              "offline", "goals"};
    static constexpr const char* kKindNames[KindCount] = {"build", "research", "world"};
    std::array<double, SourceCount> earned{};
    std::array<double, KindCount> spent{};
};

class RD_IdleData : public engine::Asset {
  public:
    /// Multiplier of the idle income; set by boosts; saved.
    float gameSpeed = 0.0f;
    /// The game has finished loading; idle income and rewards run only while true.
    bool gameLoaded = false;
    bool loadIdleManager = false;
    bool loadBuild = false;
    bool loadUpgrade = false;
    bool loadBoost = false;
    bool loadReward = false;
    /// Income per income step before the multiplier.
    float moneyPerSecond = 0.5f;
    /// The money balance; saved (narrowed to 32 bits).
    double moneyAmountDouble = 0.0;
    /// Total money ever earned; saved (narrowed to 32 bits).
    double farmWorth = 0.0;
    /// The balance narrowed to 32 bits, filled only when saving.
    float moneyAmountFloat = 0.0f;
    /// Index of the current world; saved.
    int32_t WorldLevel = 0;
    int32_t Upgrade1 = 1;
    int32_t Upgrade2 = 1;
    int32_t Upgrade3 = 1;
    int32_t Upgrade4 = 1;
    /// Earned by source and spent by kind; run time, saved by Variables.
    MoneyLedger ledger;
};

class RewardData : public engine::Asset {
  public:
    bool randomReward = false;
    float rewardTime = 0.0f;
    float rewardStopTime = 0.0f;
    /// Pending rewards; saved.
    int32_t randomRewardAmount = 0;
    int32_t maxRewardAmount = 0;
    int32_t currentRewardID = 0;
    double rewardAmount = 10000.0;
};

class BoostData : public engine::Asset {
  public:
    bool isBoostActive = false;
    float boostTime = 0.0f;
    float boostLength = 0.0f;
    float boostAmount = 0.0f;
};

}  // namespace frame
