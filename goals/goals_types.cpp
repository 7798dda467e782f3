/*
 * Connects the goals to the rest of the engine in one call: it adds a "goal" section to the run
 * report and describes the goal step, the chain and the tracker to the content registry under the
 * names that content uses. The chain's own problems() serves as its content check, and the
 * tracker's Claim is exposed by name so that a button can be bound to it.
 */
#include "goals/goals_types.h"

#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphics.h"
#include "goals/goal_chain.h"
#include "goals/goal_tracker.h"
#include "idle/boost_manager.h"

namespace goals {

void registerTypes() {
    static bool done = false;
    // Without this guard a second call would add the report section's callback again.
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        // Fetched inside the callback, so the section holds the values at the time the report is
        // made, not those at registration.
        const GoalReport& g = GoalReport::get();
        report["goal"] = {{"index", g.index},
                          {"id", g.id},
                          {"count", g.count},
                          {"target", g.target},
                          {"done", g.done}};
    });
    auto& r = engine::Registry::get();
    // Fields not marked required keep the defaults of the struct: a step without kinds or match
    // counts any subject of its event, and one without next ends the chain.
    r.record<GoalStep>("GoalStep")
        .field("id", &GoalStep::id)
        .required()
        .field("text", &GoalStep::text)
        .required()
        .field("event", &GoalStep::event)
        .required()
        .field("kinds", &GoalStep::kinds)
        .field("match", &GoalStep::match)
        .field("target", &GoalStep::target)
        .required()
        .field("money", &GoalStep::money)
        .field("incomeSeconds", &GoalStep::incomeSeconds)
        .field("boost", &GoalStep::boost)
        .field("next", &GoalStep::next);
    r.asset<GoalChain>("GoalChain")
        .field("goals", &GoalChain::goals)
        .required()
        .field("first", &GoalChain::first)
        .required()
        .field("repeatFrom", &GoalChain::repeatFrom)
        .required()
        .field("targetGrowth", &GoalChain::targetGrowth)
        .field("rewardGrowth", &GoalChain::rewardGrowth)
        .check([](const GoalChain& c, std::vector<std::string>& problems) {
            // Passes on the same list that makes onLoaded() leave the order empty, so the reasons
            // for a chain without goals to play are found here. The strings can be moved because
            // problems() returns a fresh vector.
            for (std::string& p : c.problems()) problems.push_back(std::move(p));
        });
    r.component<GoalTracker>("GoalTracker")
        .field("chain", &GoalTracker::chain)
        .required()
        .field("panel", &GoalTracker::panel)
        .field("title", &GoalTracker::title)
        .field("progressText", &GoalTracker::progressText)
        .field("progressBar", &GoalTracker::progressBar)
        .field("rewardText", &GoalTracker::rewardText)
        .field("claimButton", &GoalTracker::claimButton)
        .field("celebration", &GoalTracker::celebration)
        .field("boosts", &GoalTracker::boosts)
        .field("OnGoalDone", &GoalTracker::OnGoalDone)
        .op("Claim", &GoalTracker::Claim);
}

}  // namespace goals
