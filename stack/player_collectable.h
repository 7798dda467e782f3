// The player's carried stack: one list of carried items per resource kind, the capacity, the
// column layout behind the player's back, and the three paced transfers out of it (hand-over to
// a taker, payment at a purchase point, throw-away at the trash point).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/tween/tween_system.h"
#include "frame/resource_type.h"
#include "frame/variables.h"

namespace engine {
class AudioSource;
}
namespace engine::ui {
class Text;
}
namespace Pelko {
enum class AdState : int32_t;
}
namespace stations {
class Giver;
class Taker;
class PurchasableItem;
}  // namespace stations

namespace stack {

/// The carried items of one kind, in pick-up order.
struct CollectedClasse {
    std::vector<engine::Ref<engine::SceneObject>> objects;
};

class PlayerCollectable : public engine::Component {
  public:
    std::vector<CollectedClasse> CollectedList = std::vector<CollectedClasse>(4);
    std::array<frame::GameObjectVariable*, frame::kResourceKindCount> ResourcePrefabs{};
    engine::Ref<engine::SceneObject> StackParent;
    frame::FloatVariable* collectMoveDuration = nullptr;
    frame::FloatVariable* CollectedItemZPosition = nullptr;
    frame::FloatVariable* CollectedItemsOffset = nullptr;
    int32_t TotalCollectedCount = 0;
    std::array<frame::IntVariable*, frame::kResourceKindCount> CurrentCollectedCounts{};
    frame::IntVariable* MaxCollectableCount = nullptr;
    /// What the stack holds at most: the capacity the videos bought and the effects' share
    /// (research, the islander's pad), both in MaxCollectableCount.
    int32_t Capacity() const { return MaxCollectableCount ? MaxCollectableCount->Value : 0; }
    engine::Ref<stations::PurchasableItem> currentPurchaseItem;
    engine::Ref<stations::Giver> currentGiver;
    engine::Ref<stations::Taker> currentTaker;
    engine::Event onCollect;
    engine::Vec3 setPlayerStackPosition{};
    engine::Vec3 stackPos{};
    int32_t targetStop = 0;
    bool isGivingStart = false;
    bool isTrashing = false;
    int32_t capacityUpgradeStep = 1;
    engine::Ref<engine::SceneObject> popupPanel;
    engine::Ref<engine::ui::Text> popupText;
    float popupDisplayDuration = 1.2f;
    engine::TweenHandle popupTween{};
    /// The short sign over the player ("full", "nothing to sell"), its text and its soft sound.
    engine::Ref<engine::SceneObject> signPanel;
    engine::Ref<engine::ui::Text> signText;
    engine::Ref<engine::AudioSource> signSound;
    /// Seconds a sign stays up after the last request to show it.
    float signDisplayDuration = 0.9f;

    /// Restores the saved capacity, then rebuilds the carried items from the counters (they
    /// outlive a scene load; the items on the back do not).
    void start() override;
    /// Takes the sign down once its time is up; follows the carrying capacity's effect.
    void update() override;
    /// Leaves the capacity asset at the capacity without effects (it outlives the scene).
    void onDestroy() override;
    /// Keeps what the run report shows (the scene is torn down before the report is written).
    void onApplicationQuit() override;

    /// Adds one item of a kind, flying in from a world point; refused at the kind's capacity.
    void Collect(engine::Vec3 _collectedItemPosition, frame::ResourceType _collectableType);
    /// Puts `amount` items of a kind on the back, flying in from a world point, for units the
    /// counters were credited with elsewhere (a felled tree's logs). Leaves the counters alone.
    void ShowCredited(frame::ResourceType kind, int32_t amount, engine::Vec3 from);
    /// Sends up to `amount` of the kind's newest items off the back to a world point, where
    /// they vanish (a sale at the market). Leaves the counters alone; returns the items sent.
    int32_t SendOff(frame::ResourceType kind, int32_t amount, engine::Vec3 to);
    /// Items of each carried kind up to its counter, placed in their slots at once.
    void RebuildFromCounters();
    /// The items of a kind on the back (those still flying in included).
    int32_t CarriedCount(frame::ResourceType kind) const;
    /// How many more of a kind the back takes: the capacity less the kind's counter (0 with
    /// no capacity set, or none left).
    int32_t RoomFor(frame::ResourceType kind) const;
    /// Shows a short sign over the player; the sound plays when the sign comes up, not while
    /// a repeated request keeps it up.
    void ShowSign(const std::string& message);
    /// A pick-up refused because the stack is full: the "full" sign.
    void RefuseFull();
    bool SignShown() const;

    engine::Vec3 setPositionStack(int32_t increase = 0, float yPos = 0.32f, float zPos = -0.3f);
    void SetPositionsRight();
    void SetStraight(engine::SceneObject* _object);
    float ReturnYPosition() const;
    engine::SceneObject* ReturnStackParent() const { return StackParent.get(); }

    int32_t ReturnResourceIndex(frame::ResourceType _collectableType) const;
    int32_t ReturnTakerTypeIndex(frame::ResourceType _takerType) const;
    int32_t ReturnPurchaseTypeIndex(frame::ResourceType _purchasableType) const;
    /// The kind's counter (null when unset).
    frame::IntVariable* ReturnCurrentCollectedCount(frame::ResourceType _collectableType) const;
    const engine::Template* ReturnCollectPrefab(frame::ResourceType _collectableType) const;

    void LoadCapacity();
    /// Adds the change of the carrying capacity's effect to MaxCollectableCount, which so
    /// always holds the capacity with every effect.
    void ApplyCapacityEffect();
    void UpgradeMaxCapacity();
    /// The host's answer to the rewarded video of UpgradeMaxCapacity (on the main thread):
    /// every SUCC raises the capacity by capacityUpgradeStep, saves it and shows the popup.
    void OnVideoResult(Pelko::AdState state);
    void ShowPopup(const std::string& message);
    /// A tap on the popup: it goes at once (the tap goes no further).
    void ClosePopup();

    /// Hand-over to a taker (one item every 0.1 s, newest of the kind first).
    void Give(stations::Taker* _taker, engine::Vec3 _targetPosition, int32_t _amount,
              frame::ResourceType _takerType, engine::SceneObject* _takerParent,
              engine::Vec3 scaleObj, bool isFinalOutput = false,
              const engine::Template* finalObject = nullptr);
    /// The hand-over routine; ends early once the kind's counter is 0 or below.
    engine::Routine DelayedGive(engine::Vec3 _targetPosition, int32_t _amount,
                                frame::ResourceType _takerType,
                                engine::Ref<engine::SceneObject> _takerParent,
                                engine::Vec3 scaleObj, bool isFinalOutput,
                                const engine::Template* finalObject);
    void StopGiving();

    /// Payment at a purchase point: sets currentPurchaseItem and starts DelayedPurchase.
    void Purchase(frame::ResourceType _purchasableType, engine::Vec3 _targetPosition,
                  int32_t _price, stations::PurchasableItem* item);
    /// Starts the payment routine alone (the purchase point sets currentPurchaseItem itself).
    void StartDelayedPurchase(frame::ResourceType _purchasableType, engine::Vec3 _targetPosition,
                              int32_t _price);
    /// The payment routine; ends early once the kind's counter is 0 or below.
    engine::Routine DelayedPurchase(frame::ResourceType _purchasableType,
                                    engine::Vec3 _targetPosition, int32_t _price);
    void StopPurchasing();

    /// Throw-away into the trash marker; ignored while one runs.
    void trashAllCollect(engine::SceneObject* trashPos);
    /// The throw-away routine: the children of StackParent from position amount - 1 down to
    /// 0 (positions that no longer exist are skipped), then every list and counter cleared.
    engine::Routine trashAllCollectables(engine::Ref<engine::SceneObject> trashPos, int32_t amount);
    /// Stops a running throw-away where it is (the player stepped off the trash point): what
    /// has not left yet stays carried and counted, and the other counters are left alone.
    void stopTrashing();

    /// The slot of the j-th child of StackParent, in its local space: columns of ten.
    static engine::Vec3 StackSlot(int32_t j);
    /// The kind's carried list, or null when CollectedList has no entry for it.
    std::vector<engine::Ref<engine::SceneObject>>* ListOf(frame::ResourceType kind);
    /// The value of the kind's counter (0 when unset).
    int32_t CounterValue(frame::ResourceType kind) const;

    /// Seconds between two items of a hand-over or a payment, at the pace's effect.
    float StepSeconds() const;

  private:
    bool trashStopRequested_ = false;
    double signHideAt_ = -1.0;
    /// The carrying capacity's effect as added to MaxCollectableCount, and the version of the
    /// effects it was read at.
    int32_t capacityBonus_ = 0;
    uint32_t effectsVersion_ = 0;
    /// The item a transfer step sends: the newest of the kind's list, or, when the list holds
    /// none although the counter is positive, a copy of the kind's template made at the top
    /// slot of the stack. `fromList` tells which. Null when neither exists.
    engine::SceneObject* TakeNewest(frame::ResourceType kind, bool& fromList);
    float FlightSeconds() const;
    /// A copy of the kind's template under StackParent at a world point, listed last.
    engine::SceneObject* AddItem(frame::ResourceType kind, engine::Vec3 from, bool fly = true);
    /// Which carried list holds an item (0 when none does), and takes it off that list.
    int32_t Unlist(const engine::SceneObject* item);
    void TraceGive(frame::ResourceType kind);
};

/// The last look at the player's stack, for the run report.
struct StackReport {
    bool seen = false;
    std::array<int32_t, frame::kResourceKindCount> stack{};
    int32_t total = 0;
    int32_t capacity = 0;

    static StackReport& get();
    void look(const PlayerCollectable& stack);
    /// Looks at the PlayerCollectable of the object tagged "Player", if there is one.
    void look(engine::World& world);
};

}  // namespace stack
