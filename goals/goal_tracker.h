// The goal panel on the HUD and the counter behind it: it shows the current goal of the chain
// with its progress bar and reward, counts the player's deeds toward it, and once the target is
// reached pops a short celebration with a "领取" button that pays the reward and moves on to the
// next goal. A reward in seconds of income is fixed when its goal starts, so the panel shows
// what the claim pays. The goal's place in the chain, its progress and its reward are saved
// ("goalIndex", "goalCount", "goalReward") whenever they change, so a level's reload or a restart
// goes on where it stood; a goal reached and not yet claimed stays claimable.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"
#include "goals/goal_chain.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui
namespace idle {
class BoostManager;
}
namespace frame {
struct GameEvent;
}

namespace goals {

class GoalTracker : public engine::Component, public frame::SingleInstance<GoalTracker> {
  public:
    static constexpr const char* kFallbackName = "GoalTracker";

    const GoalChain* chain = nullptr;
    /// The panel (popped on completion) and its parts.
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> progressText;
    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::ui::Text> rewardText;
    /// Shown while a reached goal waits for its claim: the "领取" button and the celebration.
    engine::Ref<engine::SceneObject> claimButton;
    engine::Ref<engine::SceneObject> celebration;
    /// Where a boost reward starts.
    engine::Ref<idle::BoostManager> boosts;
    /// Run when a goal is reached (sound, sparkles).
    engine::Event OnGoalDone;

    void onEnable() override;
    void onDisable() override;
    void start() override;

    /// Bound to the "领取" button: pays the reached goal's reward and starts the next goal.
    void Claim();

    /// Counts a deed toward the current goal.
    void note(std::string_view event, int kind, int count, std::string_view subject);

    const Goal& goal() const { return goal_; }
    int32_t progress() const { return count_; }
    bool reached() const { return goal_.step && count_ >= goal_.target; }

    /// What the next step of play would add to the current goal: whether a deed of `event`
    /// (of `kind`, about `subject`) counts toward it.
    bool advancedBy(std::string_view event, int kind, std::string_view subject) const;

  private:
    void load();
    /// Makes goal `index` the current one, its money reward fixed from the income now.
    void begin(int64_t index);
    void save();
    void show();
    void traceProgress() const;

    Goal goal_;
    int32_t count_ = 0;
    uint32_t listener_ = 0;
    bool listening_ = false;
    bool loaded_ = false;
};

/// The run's goals for the report (the scene may be gone when it is written).
struct GoalReport {
    int64_t index = 0;
    std::string id;
    int32_t count = 0;
    int32_t target = 0;
    /// Goals reached in this run.
    int32_t done = 0;
    static GoalReport& get();
};

}  // namespace goals
