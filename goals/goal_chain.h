// The authored chain of short goals: each goal counts one kind of deed (a trace-level event such
// as "sale" or "purchased", or "delivered": carried items handed to a ship's store), up to a
// target, and pays a reward (money, or a free boost) before the next goal starts. The chain is
// followed from `first` through each goal's `next`; past its last goal it repeats the section
// from `repeatFrom` on, each pass with its targets and rewards grown by a factor, so there is
// always a goal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "frame/resource_type.h"

namespace goals {

struct GoalStep {
    std::string id;
    /// The panel's text; "{target}" stands for the target count.
    std::string text;
    /// The deed it counts (see kGoalEvents).
    std::string event;
    /// Only items of these kinds count (none: any kind).
    std::vector<frame::ResourceType> kinds;
    /// Only deeds whose station or helper path contains this count (empty: any).
    std::string match;
    int32_t target = 0;
    /// The reward: money, and/or a free boost multiplying the income by `boost`. With
    /// `incomeSeconds` the money is that many seconds of the income (without a boost) when the
    /// goal starts, `money` being the least it pays: the reward keeps its weight as the income
    /// grows.
    int32_t money = 0;
    int32_t incomeSeconds = 0;
    int32_t boost = 0;
    /// The id of the goal after this one (empty: the chain's end).
    std::string next;
};

/// The deeds a goal can count.
inline constexpr std::string_view kGoalEvents[] = {
    "sale", "purchased", "hired", "level_won", "research", "build", "world_bought", "delivered"};
bool knownGoalEvent(std::string_view event);

/// One goal of the endless chain, as the player meets it.
struct Goal {
    const GoalStep* step = nullptr;
    /// Its place in the endless chain (0: the first goal).
    int64_t index = 0;
    int32_t target = 1;
    /// The least money it pays (grown past the chain's end), and its seconds of income.
    int32_t money = 0;
    int32_t incomeSeconds = 0;
    int32_t boost = 0;
    /// The panel's text with its target written in.
    std::string text;
};

class GoalChain : public engine::Asset {
  public:
    std::vector<GoalStep> goals;
    std::string first;
    /// The id of the first goal of the section repeated past the chain's end.
    std::string repeatFrom;
    /// Each pass past the end multiplies the section's targets and money by these.
    float targetGrowth = 1.5f;
    float rewardGrowth = 1.5f;

    /// Orders the goals along their `next` links (a chain that fails its check orders nothing).
    void onLoaded() override;
    /// Every problem of the chain as "field: message" (unknown events, targets, links, loops).
    std::vector<std::string> problems() const;

    /// The goals in the order they are met.
    const std::vector<const GoalStep*>& order() const { return order_; }
    /// The goal at `index` of the endless chain (never null while the chain has a goal).
    Goal at(int64_t index) const;

  private:
    std::vector<const GoalStep*> order_;
    size_t repeatAt_ = 0;
};

/// The money `goal` pays with the income at `incomePerSecond`: its seconds of that income, at
/// least its `money`.
int32_t rewardMoney(const Goal& goal, double incomePerSecond);

/// Whether `step` counts `event` of `kind` about `subject`.
bool counts(const GoalStep& step, std::string_view event, int kind, std::string_view subject);

}  // namespace goals
