// The money balance and its idle income.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/idle_data.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
}  // namespace frame

namespace idle {

class RD_StatsData;

class IdleManager : public engine::Component, public frame::SingleInstance<IdleManager> {
  public:
    static constexpr const char* kFallbackName = "IdleManager";
    /// Income steps a game second: one every 1/6 s (every 10th frame at 60 frames a second).
    static constexpr double kIncomeStepsPerSecond = 6.0;
    /// What a tap on the money button earns.
    static constexpr int32_t kTapReward = 5;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::RD_IdleData* data = nullptr;
    RD_StatsData* statsData = nullptr;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);

    /// The income steps: one every 1/6 game second (as many as the frame spans, the rest of a
    /// step carried to the next frame), while the game is loaded and the loader has let the
    /// income run.
    void update() override;

    /// Adds to the balance and to the total earned, then shows the gain. A gain that names no
    /// source (a bound event) counts as a reward in the ledger.
    void IncreaseMoney(int32_t amount);
    void IncreaseMoney(int32_t amount, frame::MoneyLedger::Source source);
    /// Subtracts from the balance (callers check first that the balance is strictly greater
    /// than the amount), then shows the spending. Only a spending that names its kind is
    /// counted in the ledger.
    void DecreaseMoney(int32_t amount);
    void DecreaseMoney(int32_t amount, frame::MoneyLedger::Kind kind);
    /// The tap reward: counts the tap (statistic 0) and earns 5.
    void IdleAction();

    /// What one income step adds: moneyPerSecond and the effects' income (a second's worth
    /// spread over its steps), times the world's profit factor and the boost.
    double IncomePerStep() const;
    /// The income a game second with every effect, the world's factor and the boost.
    double IncomePerSecond() const { return IncomePerStep() * kIncomeStepsPerSecond; }
    /// The same without the boost (boosts do not run while the game is closed).
    double UnboostedIncomePerSecond() const;

    /// Game seconds between two `economy` trace events (balance, ledger, level and the cheapest
    /// useful purchase).
    static constexpr double kEconomyTraceEvery = 10.0;

  private:
    void noteBalance();
    void traceEconomy();
    int64_t lastTracedSecond_ = -1;
    /// The period of the last `economy` event (game time runs on over scene loads).
    static inline int64_t lastEconomySlot_ = 0;
};

/// The idle layer's figures for the run report, kept as the game changes them.
struct IdleReport {
    std::optional<double> money;
    std::optional<double> farmWorth;
    std::optional<frame::MoneyLedger> ledger;
    std::vector<int32_t> builds;
    std::vector<int32_t> research;
    /// The buildings of the build catalogue placed on the island: row and world position.
    std::vector<std::pair<int32_t, engine::Vec3>> buildings;
    /// The income a second as last paid.
    std::optional<double> incomePerSecond;
    static IdleReport& get();
};

/// Adds `money`, `farm_worth`, `earned` (by source), `spent` (by kind), `builds`, `research`,
/// `buildings` (row and position of each building placed) and `income_per_second` to the run
/// report (once per process).
void registerIdleReport();

}  // namespace idle
