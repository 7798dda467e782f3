/*
 * Adds up what separate sources grant to each effect and writes the amounts as short translated
 * texts. setShare() stores one cell of a source-by-effect table, and recount() renews that
 * effect's total and raises the version, so reading a total costs no summing. totalOf() and
 * factorOf() give game code the running scene's totals without needing the component. The describe
 * functions take their wording from the text table at each call.
 */
#include "effects/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/registry.h"
#include "engine/scene/world.h"
#include "engine/ui/text_table.h"

namespace effects {

namespace {

// What the row says an effect is about; the amount follows it. Each is a text of the table,
// shown in the player's language when the row is written.
const engine::ui::CodeText kEffectLabels[kEffectCount] = {
    {"容量", "effects/effects"},     {"砍树", "effects/effects"},
    {"移动", "effects/effects"},     {"交货", "effects/effects"},
    {"收入", "effects/effects"},     {"帮手速度", "effects/effects"},
    {"帮手容量", "effects/effects"}, {"离线收益", "effects/effects"}};
const engine::ui::CodeText kIncomeText{"+${0}/秒", "effects/effects"};
const engine::ui::CodeText kHoursText{"+{0}小时", "effects/effects"};

std::string translated(const engine::ui::CodeText& pattern, std::string_view value) {
    return engine::ui::formatText(engine::ui::TextTable::get().translate(pattern.key()), {value});
}

std::string number(double value, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

/// One decimal, or none when the value is whole.
std::string shortNumber(double value) {
    // Nearly whole values count as whole, since 0.07 * 100 is slightly above 7 in floating point:
    // it shows "7", while 1.5 shows "1.5".
    return number(value, std::fabs(value - std::round(value)) < 1e-6 ? 0 : 1);
}

}  // namespace

std::string describeIncome(double perSecond) {
    return translated(kIncomeText, number(perSecond, 1));
}

std::string describe(Effect effect, double amount) {
    const auto index = size_t(effect);
    if (index >= kEffectCount) return {};
    return std::string(engine::ui::TextTable::get().translate(kEffectLabels[index].key())) + " " +
           describeAmount(effect, amount);
}

std::string describeAmount(Effect effect, double amount) {
    switch (effect) {
        case Effect::CarryCapacity:
        case Effect::HelperCapacity:
            // Capacities count whole items, so 2.5 reads "+2"; the tiny addition keeps a sum such
            // as 2.9999999999 from dropping to 2.
            return "+" + shortNumber(std::floor(amount + 1e-9));
        case Effect::Income:
            return describeIncome(amount);
        case Effect::WelcomeBackCap:
            return translated(kHoursText, shortNumber(amount));
        default:
            if (size_t(effect) >= kEffectCount) return {};
            return "+" + shortNumber(amount * 100.0) + "%";
    }
}

void Effects::setShare(Source source, Effect effect, double amount) {
    const auto s = size_t(source);
    const auto e = size_t(effect);
    // A NaN or infinity would spoil the total, so it is dropped and the earlier share stays.
    if (s >= kSourceCount || e >= kEffectCount || !std::isfinite(amount)) return;
    // An equal amount leaves version() alone, so readers that compare it do not reapply anything.
    if (shares_[s][e] == amount) return;
    shares_[s][e] = amount;
    recount(effect);
}

void Effects::clearShares(Source source) {
    const auto s = size_t(source);
    if (s >= kSourceCount) return;
    for (size_t e = 0; e < kEffectCount; ++e) setShare(source, Effect(e), 0.0);
}

double Effects::share(Source source, Effect effect) const {
    const auto s = size_t(source);
    const auto e = size_t(effect);
    return s < kSourceCount && e < kEffectCount ? shares_[s][e] : 0.0;
}

// Sums the sources afresh and not by difference, so repeated changes leave no rounding drift.
void Effects::recount(Effect effect) {
    const auto e = size_t(effect);
    double sum = 0.0;
    for (size_t s = 0; s < kSourceCount; ++s) sum += shares_[s][e];
    totals_[e] = sum;
    ++version_;
}

double Effects::totalOf(Effect effect) {
    if (!engine::World::current()) return 0.0;
    Effects* effects = Instance();
    return effects ? effects->total(effect) : 0.0;
}

double Effects::factorOf(Effect effect) {
    // A total of 0.2 gives 1.2, and -0.95 gives 0.1 and not 0.05.
    return std::max(0.1, 1.0 + totalOf(effect));
}

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    std::vector<std::pair<std::string, int64_t>> names;
    // The list position is the enum value, so kEffectNames must keep the order of Effect.
    for (size_t e = 0; e < kEffectCount; ++e) names.emplace_back(kEffectNames[e], int64_t(e));
    r.enumeration<Effect>("Effect", std::move(names));
    r.component<Effects>("Effects");
}

}  // namespace effects
