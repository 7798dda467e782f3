// The demo player: a player that follows the guide line. It walks to the line's target through
// the input layer only (the joystick and taps, as a finger would) and stays there until the
// target changes; where to go is the guide's choice (the tutorial's targets, then the hint
// planner's), never its own.
//
// Two modes:
//   Full (`--autoplay`): also does the interface chores of a player: the tutorial's pages, the
//     market's sell button, the win popup, and now and then the idle layer (taps for money,
//     buildings, research, boosts, rewards).
//   Line (`--autoplay line`): the strict form, a new player who only follows the line: its only
//     presses are the tutorial's tips button, the market's sell button when the line has led it
//     into the market, and the win popup's next button.
// Every wait is measured in game seconds (the world's scaled time).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "idle/economy.h"

namespace engine {
class World;
class ScriptedInput;
class SceneObject;
}  // namespace engine
namespace idle {
class OfflineEarnings;
}
namespace ui {
class TutorialManager;
}

namespace app {

/// The components of one type on the scene's objects (shown or not, switched on or not), found
/// by a walk of the scene that is made again only when the scene may hold others (see refresh()
/// in autoplay.cpp). The demo player looks for its windows every frame, and a walk of the whole
/// scene each time cost a large part of the frame.
template <class T>
struct SceneComponents {
    std::vector<engine::Ref<T>> found;
    int scene = -1;
    size_t objects = 0;
};

class Autoplay {
  public:
    enum class Mode { Full, Line };

    explicit Autoplay(uint32_t seed, Mode mode = Mode::Full)
        : rng_(seed * 2654435761u + 1u), mode_(mode) {}

    /// Sets the input for the frame about to run.
    void apply(engine::World& world, engine::ScriptedInput& input);
    /// What the bot is after right now, for the run report.
    const std::string& goal() const { return goal_; }
    Mode mode() const { return mode_; }

  private:
    struct Target {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 position{};
        float radius = 0.8f;
        bool pushInto = false;
    };

    void think(engine::World& world);
    /// Follows the guide line: its target becomes the walk's target; with `chores`, also
    /// presses the market's sell button when the line has led into the market.
    void followLine(engine::World& world, bool chores);
    /// The idle layer, now and then: taps for money, buys what is affordable, starts boosts
    /// and collects rewards. Returns true when it queued presses this turn.
    bool idleTurn(engine::World& world);
    /// The purchase the player goes for now, if money buys it: the cheapest useful one, or the
    /// next world once its price is at most kSaveForWorld times that.
    std::optional<idle::Purchase> nextPurchase(engine::World& world, double money) const;
    /// The interface button that makes a purchase (its row's, or the world window's).
    engine::SceneObject* purchaseButton(engine::World& world, const idle::Purchase& want) const;
    /// With a catalogue open: presses the next purchase there (paging to a world, scrolling
    /// to a row first). Returns true when it queued a press.
    bool buyInWindow(engine::World& world, engine::SceneObject* window);
    bool tapInterface(engine::World& world, engine::SceneObject* object,
                      engine::ScriptedInput& input);
    void steer(engine::World& world, engine::ScriptedInput& input);
    uint32_t nextRandom();
    engine::Vec2 fingerPoint(engine::World& world);
    double now(engine::World& world) const;

    std::string goal_ = "start";
    Target target_;
    bool hasTarget_ = false;
    /// The last decision was to follow the line (no panel or chore in the way).
    bool following_ = false;
    engine::Ref<engine::SceneObject> tracedTarget_;
    const char* goalWhy_ = nullptr;
    const char* goalSource_ = nullptr;
    /// Interface objects to press, in order, one per two frames.
    std::vector<engine::Ref<engine::SceneObject>> presses_;
    int pressPhase_ = 0;
    engine::Vec2 pressPoint_{};
    double popupSince_ = -1.0;
    double nextThink_ = 0.0;
    bool firstTapDone_ = false;
    bool replanPath_ = true;
    std::vector<engine::Vec3> path_;
    size_t pathIndex_ = 0;
    engine::Vec3 lastPosition_{};
    double stuckSince_ = 0.0;
    double sidestepUntil_ = -1.0;
    engine::Vec2 sidestep_{};
    uint32_t rng_;
    Mode mode_;
    /// Which idle chore comes next, when the next may start, and the window it left open.
    int idleChore_ = 0;
    double nextIdle_ = 10.0;
    engine::Ref<engine::SceneObject> openWindow_;
    engine::Ref<engine::SceneObject> player_;
    int idleWindowStep_ = 0;
    /// Purchases made with the window open now, at most kPurchasesPerVisit.
    int purchasesThisVisit_ = 0;
    /// Until then the window opened for a purchase is awaited (the finger stays up).
    double windowAwaited_ = -1.0;
    static constexpr int kPurchasesPerVisit = 6;
    static constexpr double kSaveForWorld = 8.0;
    engine::Vec2 finger_{};
    bool fingerChosen_ = false;
    /// The chosen spot takes no interface press (false: every spot is under a window).
    bool fingerFree_ = true;
    SceneComponents<idle::OfflineEarnings> offlineEarnings_;
    SceneComponents<ui::TutorialManager> tutorials_;
};

}  // namespace app
