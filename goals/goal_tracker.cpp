/*
 * Keeps the current goal and its count, moves them on from game events and shows them on the
 * panel. Events arrive through the listener added in onEnable() and go to note(), which counts,
 * saves and redraws; once the target is reached, counting stops until Claim() pays and begins the
 * next index. Changes to the goal or count are followed by save() and then show(), so preferences,
 * run report and panel agree. The saved goal has to be loaded before a deed can count, which
 * start() or the first note() takes care of.
 */
#include "goals/goal_tracker.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/game_events.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "idle/boost_manager.h"
#include "idle/idle_manager.h"

namespace goals {

namespace {
const engine::ui::CodeText kFreeBoost{"免费加速 x{0}", "goals/goal_tracker"};
}  // namespace

namespace {

// Leaves out parts that are zero, so a goal paying only a boost has no "money" entry.
nlohmann::json rewardJson(const Goal& g) {
    nlohmann::json r = nlohmann::json::object();
    if (g.money > 0) r["money"] = g.money;
    if (g.boost > 0) r["boost"] = g.boost;
    return r;
}

}  // namespace

// One object for the whole process, created on first use, so the report can read it without a
// tracker.
GoalReport& GoalReport::get() {
    static GoalReport report;
    return report;
}

void GoalTracker::onEnable() {
    PublishInstance();
    // Enabling twice must not add a second listener, or each deed would count double.
    if (listening_) return;
    // The listener holds a handle rather than the bare pointer and tests it on every event, so an
    // event finding no tracker is ignored.
    engine::Ref<GoalTracker> self(this);
    listener_ = frame::GameEvents::signal().add([self](const frame::GameEvent& e) {
        if (GoalTracker* t = self.get()) t->note(e.name, e.kind, e.count, e.subject);
    });
    listening_ = true;
}

void GoalTracker::onDisable() {
    if (!listening_) return;
    frame::GameEvents::signal().remove(listener_);
    listening_ = false;
}

void GoalTracker::start() {
    load();
}

void GoalTracker::load() {
    loaded_ = true;
    int64_t index = 0;
    int32_t count = 0;
    int32_t reward = 0;
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        index = std::max(0, prefs->getInt(frame::keys::goalIndex, 0));
        count = std::max(0, prefs->getInt(frame::keys::goalCount, 0));
        reward = prefs->getInt(frame::keys::goalReward, 0);
    }
    begin(index);
    // The reward fixed when the goal started stays what the panel showed; one below the goal's
    // least (an older save, other content) is worked out again.
    if (goal_.incomeSeconds > 0 && reward >= goal_.money) goal_.money = reward;
    // Capped in case the content's target is now lower than the saved count: 8 saved against a
    // target of 5 loads as 5, a reached goal ready to claim.
    count_ = goal_.step ? std::min(count, goal_.target) : 0;
    save();  // a reward worked out just now is kept with the goal
    show();
}

// Leaves count_ alone, so callers set it before they save. With no idle manager the income is
// taken as 0 and the reward falls back to the goal's least money.
void GoalTracker::begin(int64_t index) {
    goal_ = chain ? chain->at(index) : Goal{};
    if (goal_.incomeSeconds > 0) {
        const idle::IdleManager* idle = idle::IdleManager::instance.get();
        goal_.money = rewardMoney(goal_, idle ? idle->UnboostedIncomePerSecond() : 0.0);
    }
}

void GoalTracker::save() {
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        // The index is 64-bit but the preference is 32-bit, so it is capped instead of wrapping to
        // a negative number.
        prefs->setInt(frame::keys::goalIndex,
                      int32_t(std::min<int64_t>(goal_.index, std::numeric_limits<int32_t>::max())));
        prefs->setInt(frame::keys::goalCount, count_);
        prefs->setInt(frame::keys::goalReward, goal_.money);
    }
    GoalReport& r = GoalReport::get();
    r.index = goal_.index;
    r.id = goal_.step ? goal_.step->id : std::string();
    r.count = count_;
    r.target = goal_.target;
}

// False once the goal is reached, so deeds done while it waits for its claim are not carried over
// to the next goal.
bool GoalTracker::advancedBy(std::string_view event, int kind, std::string_view subject) const {
    return goal_.step && !reached() && counts(*goal_.step, event, kind, subject);
}

void GoalTracker::note(std::string_view event, int kind, int count, std::string_view subject) {
    // An event can arrive before start(); without this the goal would have no step yet and the
    // deed would be dropped.
    if (!loaded_) load();
    if (count <= 0 || !advancedBy(event, kind, subject)) return;
    // Added in 64 bits so a large count cannot overflow, then capped: 8 plus 5 toward a target of
    // 10 gives 10, and the extra 3 are lost.
    count_ = int32_t(std::min<int64_t>(int64_t(count_) + count, goal_.target));
    save();
    traceProgress();
    show();
    // What follows runs once per goal, because a reached goal no longer gets past advancedBy()
    // above.
    if (!reached()) return;
    ++GoalReport::get().done;
    engine::traceEvent("goal_done", [&] {
        return nlohmann::json{
            {"goal", goal_.step->id}, {"index", goal_.index}, {"reward", rewardJson(goal_)}};
    });
    if (engine::SceneObject* p = panel.get())
        if (engine::TweenSystem* tweens = engine::TweenSystem::of(world())) {
            // Starts the pop from normal size, in case an earlier one left the panel partly
            // scaled.
            p->setLocalScale({1, 1, 1});
            tweens->sequence()
                .append(tweens->scale(p, 1.15f, 0.12f))
                .append(tweens->scale(p, 1.0f, 0.18f));
        }
    OnGoalDone.invoke();
}

void GoalTracker::Claim() {
    // Also stops a second press from paying twice: after the first, the count is back at 0 and the
    // new target is at least 1.
    if (!reached()) return;
    // Copied because begin() overwrites goal_, while the payment, the trace and the next index all
    // belong to the goal being paid.
    const Goal paid = goal_;
    if (paid.money > 0)
        if (idle::IdleManager* idle = idle::IdleManager::Instance())
            idle->IncreaseMoney(paid.money, frame::MoneyLedger::Goals);
    if (paid.boost > 0)
        if (idle::BoostManager* b = boosts.get()) b->BoostGame(paid.boost);
    engine::traceEvent("goal_claimed", [&] {
        return nlohmann::json{
            {"goal", paid.step->id}, {"index", paid.index}, {"reward", rewardJson(paid)}};
    });
    begin(paid.index + 1);
    // Reset before save(), which writes index and count together; otherwise the new goal would be
    // stored with the old goal's count.
    count_ = 0;
    save();
    traceProgress();
    show();
}

void GoalTracker::traceProgress() const {
    engine::traceEvent("goal_progress", [&] {
        return nlohmann::json{{"goal", goal_.step ? goal_.step->id : std::string()},
                              {"index", goal_.index},
                              {"count", count_},
                              {"target", goal_.target}};
    });
}

void GoalTracker::show() {
    if (!goal_.step) {
        if (engine::SceneObject* p = panel.get()) p->setActive(false);
        return;
    }
    if (engine::ui::Text* t = title.get())
        t->setFormatted(goal_.step->text, {std::to_string(goal_.target)});
    char buf[48];
    if (engine::ui::Text* t = progressText.get()) {
        const int n = std::snprintf(buf, sizeof buf, "%d/%d", count_, goal_.target);
        // snprintf returns a negative number on failure; the max turns that into an empty text
        // instead of a huge length.
        t->setText(std::string_view(buf, size_t(std::max(n, 0))));
    }
    if (engine::ui::Image* bar = progressBar.get())
        bar->setFillAmount(float(count_) / float(std::max(goal_.target, 1)));
    if (engine::ui::Text* t = rewardText.get()) {
        // Money of 50 with a boost of 2 reads "$50 + x2", and money alone "$50"; with no money the
        // free boost text is used.
        if (goal_.money > 0) {
            const int n = goal_.boost > 0 ? std::snprintf(buf, sizeof buf, "$%d + x%d", goal_.money,
                                                          goal_.boost)
                                          : std::snprintf(buf, sizeof buf, "$%d", goal_.money);
            t->setText(std::string_view(buf, size_t(std::max(n, 0))));
        } else {
            t->setFormatted(kFreeBoost, {std::to_string(goal_.boost)});
        }
    }
    // The claim button and celebration take the reward text's place while a reached goal waits,
    // and Claim() swaps them back through this same method.
    const bool done = reached();
    if (engine::SceneObject* b = claimButton.get()) b->setActive(done);
    if (engine::SceneObject* c = celebration.get()) c->setActive(done);
    if (engine::ui::Text* t = rewardText.get()) t->object()->setActive(!done);
}

}  // namespace goals
