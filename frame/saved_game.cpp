#include "frame/saved_game.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "frame/idle_data.h"
#include "frame/launch_state.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "frame/save_steps.h"

namespace frame {

namespace {

/// "earned" + "income" -> "earnedIncome".
std::string ledgerKey(const char* prefix, const char* name) {
    std::string key = prefix;
    key += name;
    key[std::char_traits<char>::length(prefix)] =
        char(std::toupper(static_cast<unsigned char>(name[0])));
    return key;
}

void restoreLedger(const engine::PreferenceStore& store, MoneyLedger& ledger) {
    for (size_t i = 0; i < ledger.earned.size(); ++i)
        ledger.earned[i] =
            store.getDouble(ledgerKey(keys::earnedPrefix, MoneyLedger::kSourceNames[i]), 0.0);
    for (size_t i = 0; i < ledger.spent.size(); ++i)
        ledger.spent[i] =
            store.getDouble(ledgerKey(keys::spentPrefix, MoneyLedger::kKindNames[i]), 0.0);
}

void saveLedger(engine::PreferenceStore& store, const MoneyLedger& ledger) {
    for (size_t i = 0; i < ledger.earned.size(); ++i)
        store.setDouble(ledgerKey(keys::earnedPrefix, MoneyLedger::kSourceNames[i]),
                        ledger.earned[i]);
    for (size_t i = 0; i < ledger.spent.size(); ++i)
        store.setDouble(ledgerKey(keys::spentPrefix, MoneyLedger::kKindNames[i]), ledger.spent[i]);
}

}  // namespace

std::optional<double> Variables::reportedBalance;
Variables* Variables::running_ = nullptr;

void Variables::SaveRunning() {
    if (running_) running_->SaveGame();
}

void Variables::onDestroy() {
    if (running_ == this) running_ = nullptr;
}

void Variables::OnEnableInit(ReferenceManager* hub) {
    referenceManager = hub;
}

engine::PreferenceStore* Variables::prefs() const {
    return world().services().prefs;
}

void Variables::noteBalance() {
    if (data) reportedBalance = data->moneyAmountDouble;
}

void Variables::start() {
    engine::PreferenceStore* store = prefs();
    if (!data)
        engine::log::warning(
            "Variables: no RD_IdleData record is set; the idle values are not restored");
    // "HasPlayed" is read once per launch and shared with the tutorial panel: the first Variables
    // of a first launch takes the first-run path whatever started before it, and a reload of the
    // level within the launch restores the values it has just saved instead of rolling back.
    if (LaunchState::ClaimFirstRun(store, LaunchState::FirstRunUser::Variables)) {
        if (store) store->setInt(keys::HasPlayed, 1);
        if (data) data->gameLoaded = true;
    } else {
        GetVariables();
    }
    noteBalance();
    running_ = this;
}

void Variables::GetVariables() {
    engine::PreferenceStore* store = prefs();
    if (!store || !data) return;
    data->WorldLevel = store->getInt(keys::worldLevel, 0);
    data->moneyAmountDouble = double(store->getFloat(keys::money, 0.0f));
    data->farmWorth = double(store->getFloat(keys::farmValue, 0.0f));
    restoreLedger(*store, data->ledger);
    if (rewardData) {
        // Never more pending rewards than the authored maximum: each one builds a button.
        const int32_t saved = store->getInt(keys::randomRewardCount, 0);
        const int32_t most = std::max(rewardData->maxRewardAmount, 0);
        rewardData->randomRewardAmount = std::clamp(saved, 0, most);
        if (saved != rewardData->randomRewardAmount)
            store->noteRepaired(keys::randomRewardCount,
                                "is " + std::to_string(saved) + ", beyond the most rewards (" +
                                    std::to_string(most) + "); it now reads " +
                                    std::to_string(rewardData->randomRewardAmount));
    }
    // A boost that ran at the save goes on with the time it had left, never more than a whole
    // boost.
    float remaining = store->getFloat(keys::boostTime, 0.0f);
    if (boostData && boostData->boostLength > 0.0f && remaining > boostData->boostLength) {
        store->noteRepaired(keys::boostTime, "is " + std::to_string(remaining) +
                                                 " seconds, longer than a boost (" +
                                                 std::to_string(boostData->boostLength) +
                                                 "); it now reads the boost's length");
        remaining = boostData->boostLength;
    }
    const bool boosting = boostData && remaining > 0.0f;
    if (boostData) {
        boostData->isBoostActive = boosting;
        if (boosting) boostData->boostTime = remaining;
    }
    // A run that ended without saving leaves no "gameSpeed"; keeping the authored multiplier
    // instead of 0 keeps the idle income running. A saved factor above 1 belongs to a boost and
    // never outlives its countdown.
    if (store->hasKey(keys::gameSpeed)) {
        const float saved = store->getFloat(keys::gameSpeed, 0.0f);
        data->gameSpeed = (!boosting && saved > 1.0f) ? 1.0f : saved;
    }
}

void Variables::SaveGame() {
    engine::PreferenceStore* store = prefs();
    if (!store || !data) return;
    // Backups keep one save of each earlier game minute.
    store->setBackupMinute(int64_t(world().time().time / 60.0));
    store->setInt(keys::worldLevel, data->WorldLevel);
    data->moneyAmountFloat = static_cast<float>(data->moneyAmountDouble);
    store->setFloat(keys::money, data->moneyAmountFloat);
    store->setFloat(keys::farmValue, static_cast<float>(data->farmWorth));
    saveLedger(*store, data->ledger);
    if (rewardData) store->setInt(keys::randomRewardCount, rewardData->randomRewardAmount);
    store->setFloat(keys::gameSpeed, data->gameSpeed);
    const bool boosting = boostData && boostData->isBoostActive;
    store->setFloat(keys::boostTime, boosting ? std::max(boostData->boostTime, 0.0f) : 0.0f);
    // The moment of the save, for the earnings of the time away.
    if (const engine::WallClock* clock = world().services().clock)
        store->setDouble(keys::lastSeenUtc, clock->nowUtc());
    runSaveSteps(world(), *store);
    noteBalance();
}

void Variables::saveAndFlush() {
    SaveGame();
    if (engine::PreferenceStore* store = prefs()) store->save();
}

void Variables::onApplicationQuit() {
    SaveGame();
}

void Variables::onApplicationPause(bool paused) {
    // A phone may end a backgrounded game without a quit notice; saving here keeps the balance.
    if (paused) saveAndFlush();
}

void Variables::onSceneUnload() {
    // Leaving the level scene (a reload after a win) must not lose the balance, and the next
    // scene's Variables restores exactly these values.
    saveAndFlush();
}

namespace {

std::string fixed2(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

const char* const kReportedKeys[] = {keys::HasPlayed, keys::worldLevel,        keys::money,
                                     keys::farmValue, keys::randomRewardCount, keys::gameSpeed,
                                     keys::boostTime, keys::lastSeenUtc};

}  // namespace

void registerSavedGameReport() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& report = engine::RunReport::get();
    report.addSummary([](engine::World&) -> std::string {
        if (!Variables::reportedBalance) return {};
        return "balance=" + fixed2(*Variables::reportedBalance);
    });
    report.addJson([](nlohmann::json& out, engine::World& world) {
        if (!Variables::reportedBalance) return;
        out["balance"] = *Variables::reportedBalance;
        nlohmann::json saved = nlohmann::json::object();
        if (const engine::PreferenceStore* store = world.services().prefs) {
            for (const char* key : kReportedKeys) {
                auto it = store->entries().find(key);
                if (it == store->entries().end()) continue;
                std::visit([&](auto v) { saved[key] = v; }, it->second);
            }
        }
        out["save_keys"] = saved;
    });
}

}  // namespace frame
