#include "idle/offline_earnings.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "ads/sdk.h"
#include "effects/effects.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "frame/saved_game.h"
#include "idle/idle_manager.h"
#include "ui/splash_manager.h"
#include "ui/window_manager.h"

namespace idle {

namespace {
const engine::ui::CodeText kAwayHours{"离开了 {0}小时{1}分", "idle/offline_earnings"};
const engine::ui::CodeText kAwayMinutes{"离开了 {0}分", "idle/offline_earnings"};

/// Sets `text` to the time away ("离开了 3小时12分") in the player's language.
void setAwayText(engine::ui::Text& text, double seconds) {
    const auto minutes = int64_t(std::max(seconds, 0.0) / 60.0);
    const int64_t hours = minutes / 60;
    if (hours > 0)
        text.setFormatted(kAwayHours, {std::to_string(hours), std::to_string(minutes % 60)});
    else
        text.setFormatted(kAwayMinutes, {std::to_string(minutes % 60)});
}
}  // namespace

OfflineOffer OfflineEarnings::Evaluate(std::optional<double> lastSeen, double now,
                                       double moneyPerStep, double extraHours) const {
    OfflineOffer offer;
    // No time at all (0, before 1970) is no saved time either, not eight hours away.
    if (!lastSeen || !std::isfinite(*lastSeen) || !(*lastSeen > 0.0) || !std::isfinite(now))
        return offer;
    const double away = now - *lastSeen;
    // A clock that went backwards (or a save from the future) offers nothing.
    if (!(away >= 0.0)) return offer;
    offer.away = away;
    if (away < minimumAwaySeconds) return offer;
    const double cap = std::max(maximumHours + extraHours, 0.0) * 3600.0;
    double earning = away;
    if (earning > cap) {
        earning = cap;
        offer.capped = true;
    }
    // The rate of play: as many income steps a second as the running game pays.
    const double amount =
        earning * moneyPerStep * IdleManager::kIncomeStepsPerSecond * earningsFraction;
    offer.amount = (std::isfinite(amount) && amount > 0.0) ? amount : 0.0;
    return offer;
}

void OfflineEarnings::bind(const engine::Ref<engine::ui::Button>& button,
                           void (OfflineEarnings::*op)(), const char* name) {
    auto* target = button.get();
    if (!target) return;
    engine::Ref<OfflineEarnings> self(this);
    // The id is kept in bindings_ so that onDestroy() can take the listener off a button that
    // outlives this component.
    const uint32_t id = target->onClick.addListener(
        [self, op] {
            if (auto* offline = self.get()) (offline->*op)();
        },
        std::string("OfflineEarnings.") + name);
    bindings_.push_back({button, id});
}

void OfflineEarnings::awake() {
    // The window is a template of its own, so its buttons cannot name this component.
    bind(collectButton, &OfflineEarnings::Collect, "Collect");
    bind(doubleButton, &OfflineEarnings::DoubleWithVideo, "DoubleWithVideo");
}

void OfflineEarnings::onDestroy() {
    for (auto& b : bindings_)
        if (auto* button = b.button.get()) button->onClick.removeListener(b.listener);
    bindings_.clear();
}

bool OfflineEarnings::loaderDone() const {
    const ui::SplashManager* splash = loader.get();
    return !splash || splash->Finished();
}

void OfflineEarnings::evaluateNow() {
    evaluated_ = true;
    engine::Services& services = world().services();
    engine::PreferenceStore* store = services.prefs;
    if (!store || !services.clock) return;
    const double now = services.clock->nowUtc();
    std::optional<double> lastSeen;
    // A key of the wrong type (or none) is no saved time.
    if (const auto it = store->entries().find(frame::keys::lastSeenUtc);
        it != store->entries().end())
        if (const double* v = std::get_if<double>(&it->second)) lastSeen = *v;
    // The island earned at its income as it stands (effects and world, no boost).
    const IdleManager* idle = IdleManager::instance.get();
    double perStep = data ? double(data->moneyPerSecond) : 0.0;
    if (idle && idle->data)
        perStep = idle->UnboostedIncomePerSecond() / IdleManager::kIncomeStepsPerSecond;
    offer_ = Evaluate(lastSeen, now, perStep,
                      effects::Effects::totalOf(effects::Effect::WelcomeBackCap));
    // The offer is made once: the next save (or a crash before it) must not offer it again.
    store->setDouble(frame::keys::lastSeenUtc, now);
    if (!lastSeen) return;
    engine::traceEvent("offline", [&] {
        return nlohmann::json{
            {"away", offer_.away}, {"capped", offer_.capped}, {"amount", offer_.amount}};
    });
    if (offer_.amount <= 0.0) return;
    pending_ = offer_.amount;
    OfflineReport& report = OfflineReport::get();
    report.offered = true;
    report.away = offer_.away;
    report.amount = offer_.amount;
    report.collected = 0.0;
}

void OfflineEarnings::update() {
    // The first frame tick comes after every start: the saved balance is back by then.
    if (!evaluated_) evaluateNow();
    if (pending_ <= 0.0) return;
    engine::ui::Window* win = window.get();
    if (!shown_) {
        if (!loaderDone()) return;
        shown_ = true;
        if (!win) {
            engine::log::warning("OfflineEarnings: no window is set; the offer is collected");
            collect(false);
            return;
        }
        if (auto* away = awayText.get()) setAwayText(*away, offer_.away);
        if (auto* amount = amountText.get()) {
            char text[64];
            std::snprintf(text, sizeof text, "$%.1f", pending_);
            amount->setText(text);
        }
        win->Open();
        return;
    }
    // Closed by its close control, the back action or anything else: nothing is lost.
    if (!win || !win->isOpen()) collect(false);
}

void OfflineEarnings::Collect() {
    if (pending_ > 0.0) collect(false);
}

void OfflineEarnings::DoubleWithVideo() {
    if (pending_ <= 0.0) return;
    // The result may come after this component is gone, hence the Ref. pending_ stays untouched
    // until then, so the offer can still be collected undoubled meanwhile.
    engine::Ref<OfflineEarnings> self(this);
    Pelko::Sdk::showVideo([self](Pelko::AdState state) {
        if (OfflineEarnings* offline = self.get()) offline->OnVideoResult(state);
    });
}

void OfflineEarnings::OnVideoResult(Pelko::AdState state) {
    // Skipped or failed videos leave the single offer for the collect button.
    if (state == Pelko::AdState::SUCC && pending_ > 0.0) collect(true);
}

void OfflineEarnings::collect(bool doubled) {
    double amount = doubled ? pending_ * 2.0 : pending_;
    // Zeroed before the calls below, so one that leads back here finds nothing left to pay.
    pending_ = 0.0;
    if (data) {
        // IncreaseMoney's rule: the total earned and the balance both rise; never past a finite
        // double.
        const double top = std::max(data->moneyAmountDouble, data->farmWorth);
        // The room left is measured from the larger total, so neither sum overflows. A doubled
        // amount that became infinite is cut to the same room.
        if (amount > DBL_MAX - top) amount = std::max(DBL_MAX - top, 0.0);
        data->farmWorth += amount;
        data->moneyAmountDouble += amount;
        data->ledger.earned[frame::MoneyLedger::Offline] += amount;
        IdleReport::get().money = data->moneyAmountDouble;
        IdleReport::get().ledger = data->ledger;
        IdleReport::get().farmWorth = data->farmWorth;
        frame::Variables::reportedBalance = data->moneyAmountDouble;
    }
    OfflineReport::get().collected = amount;
    engine::traceEvent("offline_collected", [&] {
        return nlohmann::json{{"amount", amount}, {"doubled", doubled}};
    });
    if (ui::WindowManager* windows = ui::WindowManager::Instance()) {
        // Converting a double outside the int32_t range is undefined, so the amount passed on is
        // floored and cut to INT32_MAX. The balance above has already received the unrounded
        // amount.
        const double shown = std::min(std::floor(amount), double(INT32_MAX));
        windows->IncreaseMoney(int32_t(shown));
    }
    if (engine::ui::Window* win = window.get(); win && win->isOpen()) win->Close();
}

void OfflineEarnings::onApplicationQuit() {
    // Leaving with the window open keeps the single offer (this runs before the save).
    if (pending_ > 0.0) collect(false);
}

// The offer is paid on the way into the background because the system may end a paused app without
// a quit call. Resuming does nothing.
void OfflineEarnings::onApplicationPause(bool paused) {
    if (paused && pending_ > 0.0) collect(false);
}

void OfflineEarnings::onSceneUnload() {
    if (pending_ > 0.0) collect(false);
}

std::string OfflineEarnings::AwayText(double seconds) {
    engine::ui::Text text;
    setAwayText(text, seconds);
    return text.text;
}

OfflineReport& OfflineReport::get() {
    static OfflineReport report;
    return report;
}

// The flag keeps a second call from adding the callback twice. The callback reads the report when
// it runs, not at registration, and writes nothing if no offer was made.
void registerOfflineReport() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& out, engine::World&) {
        const OfflineReport& r = OfflineReport::get();
        if (!r.offered) return;
        out["offline"] = {{"away", r.away}, {"amount", r.amount}, {"collected", r.collected}};
    });
}

}  // namespace idle
