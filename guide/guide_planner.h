// The hint planner: "where next, and why" for a carrier (the player), read from what the
// stations and the carried stack publish: what the level's stores still need, what is carried,
// what the machines need and hold, which purchase points are on offer, whether the stack is
// full, and trees when nothing else helps.
//
// It finds the island's stations once when it starts (hidden ones too: machines appear when
// they are bought) and answers from their fields. `refresh()` recomputes the plan only when one
// of those fields changed (a transfer, a gift, a purchase, a felled tree, a level start), or
// once a second for the goods that stopped coming; a frame in which nothing changed costs a
// short pass over the stations and allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace engine {
class SceneObject;
}
namespace player {
class TreeHealth;
}
namespace stack {
class PlayerCollectable;
class TrashController;
}  // namespace stack
namespace helpers {
class HelperPost;
}
namespace stations {
class Giver;
class Taker;
class PurchasableItem;
class DoorTrigger;
}  // namespace stations

namespace guide {

/// The kind of place a plan leads to; it names the place on the hint line's label.
enum class Place : uint8_t {
    None,
    Tree,
    Pile,
    Output,
    Machine,
    Store,
    Purchase,
    Market,
    Trash,
    Pad,
    /// A locked area's gate.
    Gate
};

struct Plan {
    /// The station (or tree) to go to; null when there is nowhere useful to go.
    engine::Ref<engine::SceneObject> object;
    /// Where to stand: the station's zone.
    engine::Vec3 position{};
    /// How close counts as there (metres, horizontally).
    float radius = 0.8f;
    /// Keep walking into the target (trees stop the walk themselves).
    bool pushInto = false;
    Place place = Place::None;
    /// The kind the place makes or takes (its label may name it).
    int kind = 0;
    /// Why, in a few words (the demo player's goal in the report).
    const char* why = "wait";
    /// Going there also advances the current goal of the goal chain (the label says so).
    bool goal = false;

    bool valid() const { return place != Place::None; }
};

/// The label at the end of the hint line: "去船坞", "去剥皮机" …
const char* placeLabel(Place place, int kind);
/// What the label adds when the step also advances the current goal.
inline constexpr const char* kGoalLabelSuffix = "（目标）";
/// The hint label of a place whose step advances the goal: "{0}" is the place's label.
inline constexpr const char* kGoalLabelPattern = "{0}（目标）";

/// Where a new player goes to use a station at `object` (its zone), and how close is there.
/// Objects that carry no station are their own place.
Plan placeOf(engine::SceneObject* object);

class GuidePlanner : public engine::Component, public frame::SingleInstance<GuidePlanner> {
  public:
    static constexpr const char* kFallbackName = "GuidePlanner";

    /// The carrier the plan is made for (the player).
    engine::Ref<engine::SceneObject> carrier;
    /// Seconds of game time after which the plan is made again even if nothing changed.
    float replanEvery = 1.0f;
    /// Seconds without a gain of a wanted kind after which what is carried goes on as it is.
    float patience = 10.0f;
    /// Seconds a target is kept at least while it is still a usable place, so the line does not
    /// flicker between two places as a machine takes and gives.
    float hold = 1.0f;
    /// Metres a route keeps between its line and the middle of a pad it goes around (a
    /// purchase point that is not the way's end, the trash point): the pad's zone and the
    /// player's own size.
    float padClearance = 1.9f;

    void awake() override;
    void start() override;
    void onDestroy() override;

    /// Recomputes the plan if anything it reads changed. Returns true when the plan's target
    /// (object or place) changed.
    bool refresh();
    /// Forgets the known stations and finds them again (a scene change in tests).
    void rescan();
    const Plan& plan() const { return plan_; }

    /// The way a player walks from `from` to `to` (the station `target`, may be null): the
    /// navigation mesh's path, bent around every pad that spends or throws away what is carried
    /// (purchase and hire points on offer, the trash point) unless it is the target or the
    /// walk starts or ends on it. The first point is `from`, the last `to`.
    void routeTo(engine::Vec3 from, const engine::SceneObject* target, engine::Vec3 to,
                 std::vector<engine::Vec3>& out);

  private:
    struct Need {
        stations::Taker* taker;
        int kind;
        int remaining;
    };
    struct Point {
        stations::PurchasableItem* point;
        /// The kinds of the givers it brings (hidden until bought).
        std::vector<int> makes;
        bool levelMachine;
        /// An upgrade pad's point (the islander's or a helper's).
        bool pad = false;
        /// A locked area's gate.
        bool gate = false;
    };

    uint64_t signature() const;
    /// Whether the place of the current plan can still be used (live, not bought, not felled).
    bool stillUsable() const;
    void replan();
    void replanSteps();
    /// Whether the deed the plan leads to counts toward the current goal.
    bool advancesGoal() const;
    void go(const char* why, Place place, engine::SceneObject* object, engine::Vec3 where,
            float radius, bool pushInto, int kind);
    bool obtain(int kind, int wanted, int depth);
    bool buySomething();
    /// A helper on offer whose leg serves what the level needs, paid from what is carried.
    bool hireHelper();
    /// A hired helper that waits for a machine not bought yet (its source, or every place it
    /// delivers to): pay for that machine.
    bool buyForHelper();
    /// Bring the point's kind and stand on it (false when nothing brings the kind).
    bool payAt(stations::PurchasableItem* point, const char* why);
    /// A locked area's gate on offer, paid from what is carried (saving up for it first).
    bool openArea();
    bool unloadFullStack();
    int count(int kind) const;
    int capacity() const;
    int carried() const;
    bool producedNow(int kind) const;

    std::vector<engine::Ref<stations::Giver>> givers_;
    std::vector<engine::Ref<stations::Taker>> takers_;
    std::vector<Point> points_;
    std::vector<engine::Ref<player::TreeHealth>> trees_;
    std::vector<engine::Ref<stack::TrashController>> trashes_;
    std::vector<engine::Ref<helpers::HelperPost>> posts_;
    std::vector<engine::Ref<stations::DoorTrigger>> doors_;
    bool scanned_ = false;

    // Scratch of one plan, kept so that making a plan allocates nothing once warm.
    std::vector<Need> needs_;
    std::vector<int> neededKinds_;
    std::vector<std::pair<int, Point*>> forSale_;
    std::vector<engine::Vec3> pads_;
    stack::PlayerCollectable* stack_ = nullptr;
    engine::Vec3 me_{};

    Plan plan_;
    uint64_t signature_ = 0;
    double lastPlan_ = -1.0;
    double adopted_ = -1.0;
    bool held_ = false;
    std::array<int, 7> lastCount_{};
    std::array<double, 7> lastGain_{};
};

}  // namespace guide
