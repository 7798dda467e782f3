/*
 * Turns a list of goals linked by id into an endless sequence, and works out what a goal pays and
 * which deeds count toward it. problems() checks the authored links and numbers; onLoaded() walks
 * the links into order_ only if that check finds nothing, and at() then reads order_, repeating
 * its tail with grown targets and money. order_ holds pointers into the goals vector, so that
 * vector must not change afterwards unless onLoaded() runs again.
 */
#include "goals/goal_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace goals {

namespace {

const GoalStep* find(const std::vector<GoalStep>& goals, const std::string& id) {
    for (const GoalStep& g : goals)
        if (g.id == id) return &g;
    return nullptr;
}

// Rounds to the nearest whole number: 10 with a growth of 1.5 over 2 passes is 22.5, which gives
// 23. With 0 passes the base comes back unchanged.
int32_t grown(int32_t base, float growth, int64_t passes) {
    const double v = double(base) * std::pow(double(growth), double(passes));
    // Tested as a double, before rounding, because a value beyond the integer range has no usable
    // conversion. The negated comparison also sends infinity and NaN to the cap.
    if (!(v < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(std::llround(v));
}

}  // namespace

// The goal's money acts as a floor: 60 seconds at 2.5 per second earn 150, which beats a least of
// 100 but not one of 200. A negative income counts as zero.
int32_t rewardMoney(const Goal& goal, double incomePerSecond) {
    const double earned = double(goal.incomeSeconds) * std::max(incomePerSecond, 0.0);
    if (!(earned < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return std::max(goal.money, int32_t(std::llround(earned)));
}

bool knownGoalEvent(std::string_view event) {
    return std::find(std::begin(kGoalEvents), std::end(kGoalEvents), event) !=
           std::end(kGoalEvents);
}

// The event must match exactly, while an empty kinds list or match string lets anything through.
// The match is a case-sensitive substring test, so "dock" accepts "north/dock_2".
bool counts(const GoalStep& step, std::string_view event, int kind, std::string_view subject) {
    if (step.event != event) return false;
    if (!step.kinds.empty() &&
        std::none_of(step.kinds.begin(), step.kinds.end(),
                     [&](frame::ResourceType k) { return frame::kindIndex(k) == kind; }))
        return false;
    return step.match.empty() || subject.find(step.match) != std::string_view::npos;
}

// Keeps going after a problem, so one run can list several; an empty chain returns early since
// there is nothing to walk.
std::vector<std::string> GoalChain::problems() const {
    std::vector<std::string> out;
    if (goals.empty()) {
        out.push_back("goals: the chain needs at least one goal");
        return out;
    }
    std::set<std::string> ids;
    for (size_t i = 0; i < goals.size(); ++i) {
        const GoalStep& g = goals[i];
        const std::string at = "goals[" + std::to_string(i) + "]";
        if (g.id.empty()) out.push_back(at + ".id: a goal needs an id");
        if (!ids.insert(g.id).second) out.push_back(at + ".id: \"" + g.id + "\" is used twice");
        if (!knownGoalEvent(g.event))
            out.push_back(at + ".event: \"" + g.event + "\" is not a deed the goals count");
        if (g.target < 1) out.push_back(at + ".target: must be at least 1");
        if (g.money < 0) out.push_back(at + ".money: must not be negative");
        if (g.incomeSeconds < 0)
            out.push_back(at + ".incomeSeconds: must not be negative (0: a fixed reward)");
        if (g.incomeSeconds > 0 && g.money < 1)
            out.push_back(at +
                          ".money: a reward in seconds of income needs its least amount "
                          "(money of 1 or more)");
        if (g.boost < 0 || g.boost == 1)
            out.push_back(at + ".boost: a boost multiplies the income by 2 or more (0: none)");
        if (g.money == 0 && g.boost == 0 && g.incomeSeconds == 0)
            out.push_back(at + ": pays nothing (needs money or a boost)");
        if (g.text.empty()) out.push_back(at + ".text: the panel needs a text");
        if (!g.next.empty() && !find(goals, g.next))
            out.push_back(at + ".next: no goal has the id \"" + g.next + "\"");
    }
    const GoalStep* step = find(goals, first);
    if (!step) out.push_back("first: no goal has the id \"" + first + "\"");
    // Remembers the goals visited by address; meeting one twice means the links loop, and the walk
    // has to stop there or it would never end.
    std::set<const GoalStep*> seen;
    bool repeatSeen = false;
    while (step) {
        if (!seen.insert(step).second) {
            out.push_back("goals: the chain loops back to \"" + step->id +
                          "\" (a chain must end; the game repeats its last section by itself)");
            break;
        }
        repeatSeen = repeatSeen || step->id == repeatFrom;
        step = step->next.empty() ? nullptr : find(goals, step->next);
    }
    if (out.empty())  // a broken link already explains the goals it cuts off
        for (size_t i = 0; i < goals.size(); ++i)
            if (!seen.count(&goals[i]))
                out.push_back("goals[" + std::to_string(i) + "]: \"" + goals[i].id +
                              "\" is never reached from the first goal");
    // The section must start on the path walked from the first goal; an id that exists elsewhere
    // in the list is still reported.
    if (!repeatSeen) out.push_back("repeatFrom: \"" + repeatFrom + "\" is not a goal of the chain");
    if (!(targetGrowth >= 1.0f)) out.push_back("targetGrowth: must be 1 or more");
    if (!(rewardGrowth >= 1.0f)) out.push_back("rewardGrowth: must be 1 or more");
    return out;
}

void GoalChain::onLoaded() {
    // Cleared before the check, so a chain that fails it leaves no pointers from an earlier load.
    order_.clear();
    repeatAt_ = 0;
    if (!problems().empty()) return;
    for (const GoalStep* s = find(goals, first); s;
         s = s->next.empty() ? nullptr : find(goals, s->next)) {
        // Taken before the push, when the size of order_ equals the slot this step is about to
        // fill.
        if (s->id == repeatFrom) repeatAt_ = order_.size();
        order_.push_back(s);
    }
}

// A negative index is treated as 0, and a chain with nothing ordered gives a default goal whose
// step is null, which callers must test.
Goal GoalChain::at(int64_t index) const {
    Goal g;
    if (order_.empty()) return g;
    index = std::max<int64_t>(index, 0);
    g.index = index;
    int64_t passes = 0;
    size_t slot = size_t(std::min<int64_t>(index, int64_t(order_.size()) - 1));
    // With 5 ordered goals and repeatAt_ at 2, the section is 3 long: index 5 is slot 2 on pass 1,
    // and index 9 (4 past the end) is slot 3 on pass 2.
    if (index >= int64_t(order_.size())) {
        const int64_t section = int64_t(order_.size() - repeatAt_);
        const int64_t past = index - int64_t(order_.size());
        passes = past / section + 1;
        slot = repeatAt_ + size_t(past % section);
    }
    g.step = order_[slot];
    g.target = std::max(1, grown(g.step->target, targetGrowth, passes));
    g.money = grown(g.step->money, rewardGrowth, passes);
    // Seconds of income and boost do not grow with the passes; only the target and the money do.
    g.incomeSeconds = g.step->incomeSeconds;
    g.boost = g.step->boost;
    g.text = g.step->text;
    if (const size_t at = g.text.find("{0}"); at != std::string::npos)
        g.text.replace(at, 3, std::to_string(g.target));
    return g;
}

}  // namespace goals
