#include "idle/idle_manager.h"

#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "idle/catalogue_rows.h"
#include "idle/stats_manager.h"
#include "ui/window_manager.h"

namespace idle {

void IdleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void IdleManager::noteBalance() {
    IdleReport& report = IdleReport::get();
    report.money = data->moneyAmountDouble;
    report.farmWorth = data->farmWorth;
}

void IdleManager::update() {
    if (!data) return;
    noteBalance();
    if (!data->gameLoaded || !data->loadIdleManager) return;
    const engine::Time& time = world().time();
    if (time.frameCount % kIncomeFrames != 0) return;
    const float income = data->moneyPerSecond * data->gameSpeed;
    data->farmWorth += double(income);
    data->moneyAmountDouble += double(income);
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->SetMoneyText();
    const auto second = int64_t(time.time);
    if (second != lastTracedSecond_) {
        lastTracedSecond_ = second;
        engine::traceEvent("income", [&] {
            return nlohmann::json{{"balance", data->moneyAmountDouble}};
        });
    }
}

void IdleManager::IncreaseMoney(int32_t amount) {
    if (data) {
        data->farmWorth += amount;
        data->moneyAmountDouble += amount;
        noteBalance();
    }
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->IncreaseMoney(amount);
}

void IdleManager::DecreaseMoney(int32_t amount) {
    if (data) {
        data->moneyAmountDouble -= amount;
        noteBalance();
    }
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) windows->DecreaseMoney(amount);
}

void IdleManager::IdleAction() {
    // The tap counter stops at the top of its range like the other sums.
    addToStat(statsData, 0, 1);
    IncreaseMoney(kTapReward);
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
        if (r.money) out["money"] = *r.money;
        if (r.farmWorth) out["farm_worth"] = *r.farmWorth;
        out["builds"] = r.builds;
        out["research"] = r.research;
        nlohmann::json standing = nlohmann::json::array();
        for (const auto& [row, p] : r.buildings)
            standing.push_back({{"row", row}, {"position", {p.x, p.y, p.z}}});
        out["buildings"] = std::move(standing);
    });
}

}  // namespace idle
