// The demo player: plays the island through the input layer only (the joystick and taps, as a
// finger would), choosing its goals from the scene as it stands: where the stations are, what
// the level's stores still need, what is carried and which machines are bought. No station
// names or coordinates are written here; it works for any island built from these components.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace engine {
class World;
class ScriptedInput;
class SceneObject;
}  // namespace engine

namespace app {

class Autoplay {
  public:
    explicit Autoplay(uint32_t seed) : rng_(seed * 2654435761u + 1u) {}

    /// Sets the input for the frame about to run.
    void apply(engine::World& world, engine::ScriptedInput& input);
    /// What the bot is after right now, for the run report.
    const std::string& goal() const { return goal_; }

  private:
    struct Target {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 position{};
        /// How close counts as there (metres, horizontally).
        float radius = 0.8f;
        /// Keep pushing into the target (trees stop the walk themselves).
        bool pushInto = false;
    };

    void think(engine::World& world);
    /// The idle layer, now and then: taps for money, buys what is affordable, starts boosts
    /// and collects rewards. Returns true when it queued presses this turn.
    bool idleTurn(engine::World& world);
    bool tapInterface(engine::World& world, engine::SceneObject* object,
                      engine::ScriptedInput& input);
    void steer(engine::World& world, engine::ScriptedInput& input);
    uint32_t nextRandom();
    engine::Vec2 fingerPoint(engine::World& world);

    std::string goal_ = "start";
    Target target_;
    bool hasTarget_ = false;
    /// Interface objects to press, in order, one per two frames.
    std::vector<engine::Ref<engine::SceneObject>> presses_;
    int pressPhase_ = 0;
    engine::Vec2 pressPoint_{};
    /// Frames seen (the press phases take one frame each); every wait is in game seconds.
    int64_t frame_ = 0;
    /// Game seconds at the frame about to run.
    double now_ = 0.0;
    double popupSince_ = -1.0;
    double nextThink_ = 0.0;
    /// A decision was made since the path was last planned.
    bool replan_ = false;
    bool firstTapDone_ = false;
    std::vector<engine::Vec3> path_;
    size_t pathIndex_ = 0;
    engine::Vec3 lastPosition_{};
    double stuckSince_ = 0.0;
    double sidestepUntil_ = 0.0;
    engine::Vec2 sidestep_{};
    uint32_t rng_;
    /// Which idle chore comes next, when the next may start (the first after ten seconds), and
    /// the window it left open.
    int idleChore_ = 0;
    double nextIdle_ = 10.0;
    engine::Ref<engine::SceneObject> openWindow_;
    int idleWindowStep_ = 0;
    std::array<int, 7> lastCount_{};
    std::array<double, 7> lastGain_{};
    engine::Vec2 finger_{};
    bool fingerChosen_ = false;
};

}  // namespace app
