/*
 * Pays the idle income in fixed steps and books the gains and spendings made through the manager.
 * A frame's game time becomes whole steps, and each step adds the same amount to the balance, the
 * total earned and the ledger. Taps, rewards and purchases change the sums directly, and the
 * window manager is told to show them. The figures are then copied into a process-wide IdleReport
 * that the run report reads, while trace events are written at slower intervals.
 */
#include "idle/idle_manager.h"

#include "effects/effects.h"
#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "frame/game_ticks.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "idle/catalogue_rows.h"
#include "idle/economy.h"
#include "idle/stats_manager.h"
#include "idle/world_manager.h"
#include "ui/window_manager.h"

namespace idle {

void IdleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

// moneyPerSecond is an amount per income step, hence the factor of 6, while the effects' total is
// already per second. With moneyPerSecond 0.5, effects 3 and a world factor of 2 this gives (3 +
// 3) x 2 = 12 a second; IncomePerStep then returns 2 at gameSpeed 1 and 4 at gameSpeed 2.
double IdleManager::UnboostedIncomePerSecond() const {
    if (!data) return 0.0;
    const double base = double(data->moneyPerSecond) * kIncomeStepsPerSecond;
    const double effects = effects::Effects::totalOf(effects::Effect::Income);
    return (base + effects) * shownWorldProfitFactor();
}

double IdleManager::IncomePerStep() const {
    if (!data) return 0.0;
    return UnboostedIncomePerSecond() / kIncomeStepsPerSecond * double(data->gameSpeed);
}

// Reads data without a check, so callers must have tested it for null.
void IdleManager::noteBalance() {
    IdleReport& report = IdleReport::get();
    report.incomePerSecond = IncomePerSecond();
    report.money = data->moneyAmountDouble;
    report.farmWorth = data->farmWorth;
    report.ledger = data->ledger;
}

void IdleManager::update() {
    if (!data) return;
    // Noted ahead of the gate below, so the report has figures even while the income is held back.
    noteBalance();
    if (!data->gameLoaded || !data->loadIdleManager) return;
    const engine::Time& time = world().time();
    const int64_t steps = frame::ticksThisFrame(time, kIncomeStepsPerSecond);
    if (steps == 0) return;
    const double income = IncomePerStep();
    for (int64_t i = 0; i < steps; ++i) {
        data->farmWorth += income;
        data->moneyAmountDouble += income;
        data->ledger.earned[frame::MoneyLedger::Income] += income;
    }
    noteBalance();
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->SetMoneyText();
    // At most one balance event per whole game second, and only on frames that paid a step.
    const auto second = int64_t(time.time);
    if (second != lastTracedSecond_) {
        lastTracedSecond_ = second;
        engine::traceEvent("income", [&] {
            return nlohmann::json{{"balance", data->moneyAmountDouble}};
        });
    }
    traceEconomy();
}

void IdleManager::traceEconomy() {
    // At 25 s the slot is 2. The last slot starts at 0, so the first event comes no earlier than
    // 10 s, and a long frame that skips slots still writes a single event.
    const int64_t slot = int64_t(world().time().time / kEconomyTraceEvery);
    if (slot <= lastEconomySlot_) return;
    lastEconomySlot_ = slot;
    engine::traceEvent("economy", [&] {
        nlohmann::json out = ledgerJson(data->ledger);
        out["balance"] = data->moneyAmountDouble;
        out["income_per_second"] = IncomePerSecond();
        engine::PreferenceStore* prefs = world().services().prefs;
        out["level"] = prefs ? prefs->getInt(frame::keys::LevelNo, 0) : 0;
        const auto cheapest = cheapestUsefulPurchase(world());
        out["cheapest"] = cheapest ? nlohmann::json{{"what", cheapest->what},
                                                    {"row", cheapest->row},
                                                    {"price", cheapest->price}}
                                   : nlohmann::json(nullptr);
        return out;
    });
}

void IdleManager::IncreaseMoney(int32_t amount) {
    IncreaseMoney(amount, frame::MoneyLedger::Rewards);
}

void IdleManager::IncreaseMoney(int32_t amount, frame::MoneyLedger::Source source) {
    if (data) {
        // DecreaseMoney has no counterpart to this line: spending does not lower farmWorth.
        data->farmWorth += amount;
        data->moneyAmountDouble += amount;
        if (source < frame::MoneyLedger::SourceCount) data->ledger.earned[source] += amount;
        noteBalance();
    }
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->IncreaseMoney(amount);
}

void IdleManager::DecreaseMoney(int32_t amount) {
    // KindCount fails the range test in the overload below, so the balance drops but no ledger
    // entry changes.
    DecreaseMoney(amount, frame::MoneyLedger::KindCount);
}

void IdleManager::DecreaseMoney(int32_t amount, frame::MoneyLedger::Kind kind) {
    if (data) {
        data->moneyAmountDouble -= amount;
        if (kind < frame::MoneyLedger::KindCount) data->ledger.spent[kind] += amount;
        noteBalance();
    }
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->DecreaseMoney(amount);
}

void IdleManager::IdleAction() {
    // The tap counter stops at the top of its range like the other sums.
    addToStat(statsData, 0, 1);
    IncreaseMoney(kTapReward, frame::MoneyLedger::Taps);
}

IdleReport& IdleReport::get() {
    static IdleReport report;
    return report;
}

void registerIdleReport() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& out, engine::World&) {
        const IdleReport& r = IdleReport::get();
        // The optional figures are left out until they have been noted; the lists are written even
        // when empty.
        if (r.money) out["money"] = *r.money;
        if (r.farmWorth) out["farm_worth"] = *r.farmWorth;
        if (r.ledger) {
            const nlohmann::json ledger = ledgerJson(*r.ledger);
            out["earned"] = ledger["earned"];
            out["spent"] = ledger["spent"];
        }
        out["builds"] = r.builds;
        out["research"] = r.research;
        nlohmann::json standing = nlohmann::json::array();
        for (const auto& [row, p] : r.buildings)
            standing.push_back({{"row", row}, {"position", {p.x, p.y, p.z}}});
        out["buildings"] = std::move(standing);
        if (r.incomePerSecond) out["income_per_second"] = *r.incomePerSecond;
    });
}

}  // namespace idle
