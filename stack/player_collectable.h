// The player's carried stack: one list of carried items per resource kind, the capacity, the
// column layout behind the player's back, and the three paced transfers out of it (hand-over to
// a taker, payment at a purchase point, throw-away at the trash point).
#pragma once

#include <array>
#include <cstdint>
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

namespace engine::ui {
class Text;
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

    void start() override;

    /// Adds one item of a kind, flying in from a world point; refused at the kind's capacity.
    void Collect(engine::Vec3 _collectedItemPosition, frame::ResourceType _collectableType);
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
    void UpgradeMaxCapacity();
    void ShowPopup(const std::string& message);

    /// Hand-over to a taker (one item every 0.1 s, newest of the kind first).
    void Give(stations::Taker* _taker, engine::Vec3 _targetPosition, int32_t _amount,
              frame::ResourceType _takerType, engine::SceneObject* _takerParent,
              engine::Vec3 scaleObj, bool isFinalOutput = false,
              const engine::Template* finalObject = nullptr);
    void StopGiving();

    /// Payment at a purchase point: sets currentPurchaseItem and starts DelayedPurchase.
    void Purchase(frame::ResourceType _purchasableType, engine::Vec3 _targetPosition,
                  int32_t _price, stations::PurchasableItem* item);
    /// Starts the payment routine alone (the purchase point sets currentPurchaseItem itself).
    void StartDelayedPurchase(frame::ResourceType _purchasableType, engine::Vec3 _targetPosition,
                              int32_t _price);
    void StopPurchasing();

    /// Throw-away into the trash marker; ignored while one runs.
    void trashAllCollect(engine::SceneObject* trashPos);
};

}  // namespace stack
