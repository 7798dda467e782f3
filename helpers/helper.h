// A hired helper: an islander who carries goods along one leg of the chain for the player. It
// walks to its source giver, takes the gifts as the giver hands them out (one per give step),
// carries them on its own back in columns of ten, walks to the first of its destination takers
// that takes that kind and has room, hands the items over one every 0.1 s, and comes back.
// What it carries is its own: it never touches the player's stack or the market's counters,
// and it uses the stations only through their public operations (a giver's HandOverGift, a
// taker's free room, its slot reservations and the arrival of a reserved item, as the player's
// stack does). It waits beside a giver
// with nothing to give and beside a full taker instead of walking about, and takes nothing
// while none of its takers is there yet (a machine not bought).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/resource_type.h"
#include "frame/variables.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine
namespace stations {
class Giver;
class Taker;
}  // namespace stations

namespace helpers {

/// One place the helper delivers to: a taker and the spot beside its zone where it stands.
struct HelperStop {
    engine::Ref<stations::Taker> taker;
    engine::Ref<engine::SceneObject> stand;
};

/// What one upgrade step makes of the helper.
struct HelperStep {
    int32_t capacity = 0;
    float speed = 0.0f;
};

class Helper : public engine::Component {
  public:
    enum class State { ToSource, Taking, ToTaker, Giving };

    /// The giver it takes from, and where it stands beside its zone.
    engine::Ref<stations::Giver> source;
    engine::Ref<engine::SceneObject> sourceStand;
    /// Where it delivers, in order of preference: the first live taker of its kind with room
    /// (a machine not bought yet, or a store of another kind this level, is passed over).
    std::vector<HelperStop> destinations;
    /// The node its carried items hang under (the stack's layout is in its local axes).
    engine::Ref<engine::SceneObject> StackParent;
    /// Template of a carried item, per kind index (the player's own item looks).
    std::array<frame::GameObjectVariable*, frame::kResourceKindCount> ResourcePrefabs{};
    /// Seconds of every item flight (on and off its back).
    frame::FloatVariable* collectMoveDuration = nullptr;
    /// Items carried and walking speed (metres a second) before any step.
    int32_t capacity = 6;
    float speed = 2.4f;
    /// What each of the three upgrade steps makes of it, in order.
    std::vector<HelperStep> steps;
    /// Seconds without a gift after which a part load is carried off.
    float patience = 3.0f;
    /// How close to a stand counts as there (metres, horizontally).
    float arriveDistance = 0.35f;
    /// The walk animation's float parameter (the player's controller).
    std::string moveParameter = "Move";

    /// Seconds between two items handed to a taker (the taker's pace, as for the player).
    static constexpr float kGiveStepSeconds = 0.1f;

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationQuit() override;

    /// Starts work (the hire point was paid): traced as "hired".
    void Hire();
    /// The next upgrade step: more capacity and speed. Traced as "helper_step".
    void StepUp();

    bool hired() const { return hired_; }
    int32_t step() const { return step_; }
    int32_t carried() const { return int32_t(items_.size()); }
    int32_t delivered() const { return delivered_; }
    State state() const { return state_; }
    int32_t currentCapacity() const;
    float currentSpeed() const;
    /// What an upgrade pad adds on top of the helper's own step: items carried, and a fraction
    /// of its walking speed.
    void setPadEffect(int32_t extraCapacity, float extraSpeed);
    /// The kind it carries: its source's.
    frame::ResourceType kind() const;

  private:
    void enter(State s);
    /// Walks toward `stand`; true once there.
    bool walkTo(const engine::SceneObject* stand, float dt);
    /// Whether a paced step is due; moves the pace on when it is.
    bool stepDue(double now, float step);
    void take(double now);
    void give(double now);
    /// The destination to head for: the first live one of its kind with room, else the first
    /// live one of its kind; -1 when none is live.
    int pickStop() const;
    int32_t roomAt(const stations::Taker& taker) const;
    void addItem(engine::Vec3 from);
    void sendItem(stations::Taker& taker);
    void animate(float amount, float dt);

    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<engine::Animator> animator_;
    int moveHash_ = 0;
    State state_ = State::ToSource;
    bool hired_ = false;
    bool walking_ = false;
    int32_t step_ = 0;
    int32_t padCapacity_ = 0;
    float padSpeed_ = 0.0f;
    int32_t delivered_ = 0;
    int stop_ = -1;
    double nextStep_ = 0.0;
    double lastGain_ = 0.0;
    engine::Vec3 lastPosition_{};
    std::vector<engine::Ref<engine::SceneObject>> items_;
};

/// The hired helpers of the last scene, for the run report (the scene is torn down before the
/// report is written).
struct HelperReport {
    struct Entry {
        std::string path;
        int32_t step = 0;
        int32_t carried = 0;
        int32_t delivered = 0;
    };
    std::vector<Entry> helpers;
    static HelperReport& get();
};

}  // namespace helpers
