// What the player's spending does to play: each named effect (a bigger back, faster chopping,
// more income ...) is the sum of what every source grants it. A source (the research rows, the
// buildings, anything later on the island) sets its own share whenever what it grants changes;
// the parts of the game that an effect changes read its total here, when they use it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "frame/single_instance.h"

namespace effects {

/// The effects, with the unit of their amounts.
enum class Effect : int32_t {
    /// Items the player carries, added to the capacity.
    CarryCapacity = 0,
    /// Share added to the chopping pace (0.1: ten percent more swings a second).
    ChopSpeed = 1,
    /// Share added to the player's walking speed.
    WalkSpeed = 2,
    /// Share added to the pace of the player's hand-overs and payments.
    HandOverPace = 3,
    /// Money a second added to the idle income (before the boost and the world's factor).
    Income = 4,
    /// Share added to the hired helpers' walking speed.
    HelperSpeed = 5,
    /// Items added to a hired helper's load.
    HelperCapacity = 6,
    /// Hours added to the most time away the welcome-back offer pays.
    WelcomeBackCap = 7,
};
inline constexpr size_t kEffectCount = 8;
/// The names content uses, by effect.
inline constexpr const char* kEffectNames[kEffectCount] = {
    "carryCapacity", "chopSpeed",   "walkSpeed",      "handOverPace",
    "income",        "helperSpeed", "helperCapacity", "welcomeBackCap"};

/// Who grants an effect. A new kind of purchase adds its own source.
enum class Source : int32_t { Research = 0, Buildings = 1, IslanderPad = 2 };
inline constexpr size_t kSourceCount = 3;

/// The short text of what `amount` of an effect gives, as a research row shows it
/// ("容量 +3", "砍树 +20%", "收入 +$1.5/秒", "离线收益 +2小时").
std::string describe(Effect effect, double amount);
/// The amount alone ("+4", "+10%"), as `describe` writes it after the effect's name.
std::string describeAmount(Effect effect, double amount);
/// "+$0.5/秒": what a building adds to the income.
std::string describeIncome(double perSecond);

/// The totals of the running scene. Sources set their shares at start and whenever what they
/// grant changes; readers ask for a total where they use it, or compare `version()` with the
/// one they last applied.
class Effects : public engine::Component, public frame::SingleInstance<Effects> {
  public:
    static constexpr const char* kFallbackName = "Effects";

    void onEnable() override { PublishInstance(); }

    /// Sets what `source` grants of `effect` (replacing its earlier share).
    void setShare(Source source, Effect effect, double amount);
    /// Clears every share of `source`.
    void clearShares(Source source);
    double share(Source source, Effect effect) const;
    /// The sum of every source's share of `effect`.
    double total(Effect effect) const {
        return size_t(effect) < kEffectCount ? totals_[size_t(effect)] : 0.0;
    }
    /// Changes whenever a total changes.
    uint32_t version() const { return version_; }

    /// The total of `effect` in the running scene; 0 when no scene runs.
    static double totalOf(Effect effect);
    /// 1 + the total of a share effect: the factor a speed or pace is multiplied by (never
    /// below a tenth, whatever content grants).
    static double factorOf(Effect effect);

  private:
    void recount(Effect effect);
    std::array<std::array<double, kEffectCount>, kSourceCount> shares_{};
    std::array<double, kEffectCount> totals_{};
    uint32_t version_ = 1;
};

/// Registers the effect names and the Effects component (once per process).
void registerTypes();

}  // namespace effects
