// A taker station: while the player stands in its zone, the carried stack hands over items of
// the taker's kind, one at a time, up to its free slots. A converting taker (`isTakerAndGiver`
// with a paired `giver`) consumes its items one by one while that giver has room, after a wait
// or along a three-point carving path; each consumption fires `OnConverted`. A store taker
// (`isCollectionDone`) stacks final objects in computed slots and becomes full (`isFull`) when
// its last slot fills; at that moment it runs the level's win check and fires `onStoreFilled`.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "frame/resource_type.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace stations {

class Giver;
class ObjectTrigger;

/// On a log template that a carving converter takes: the plain and the carved model.
class WoodCarting : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> originalWood;
    engine::Ref<engine::SceneObject> cartingWood;

    /// Hides the plain model and shows the carved one.
    void resetData();
};

class Taker : public engine::Component {
  public:
    frame::ResourceType takerType = frame::ResourceType::Type0;
    std::vector<engine::Vec3> stackPosition;
    engine::Vec3 startStackPos{};
    engine::Vec3 stackScale{1.15f, 0.35f, 0.35f};
    float xOffSet = 0.0f;
    float yOffSet = 0.0f;
    bool isFull = false;
    bool isCollectionDone = false;
    const engine::Template* setFinalObjects = nullptr;
    std::vector<engine::Ref<engine::SceneObject>> woodAnimation;
    bool isTakerAndGiver = false;
    float ConvertingSpeed = 1.0f;
    engine::Ref<engine::SceneObject> TakerParent;
    engine::Ref<engine::SceneObject> finalContainerStakeParent;
    std::vector<engine::Ref<engine::SceneObject>> TakerPositions;
    std::vector<engine::Ref<engine::SceneObject>> TakedObjects;
    int32_t TakedObjectsCount = 0;
    int32_t MaxTakerCount = 0;
    bool isConverting = false;
    engine::Ref<stations::ObjectTrigger> ObjectTrigger;
    engine::Ref<Giver> giver;
    engine::Ref<engine::SceneObject> Canvas;
    engine::Ref<engine::ui::Image> CounterResourceImage;
    engine::Ref<engine::ui::Text> CounterText;
    engine::Ref<engine::SceneObject> ConverterObj;
    engine::Event OnTaked;
    engine::Event OnConverted;
    bool isPlayerStillEnter = false;
    bool isVisited = false;
    bool isVisited1 = false;
    bool isStart = true;
    int32_t createdCounter = 0;

    /// Fired by the item that fills a store taker's last slot, right after `isFull` is set and
    /// before the counter shows the new count, just before the level's win check runs.
    engine::Signal<Taker*> onStoreFilled;

    void start() override;
    /// A converting taker left idle by a full giver starts again once the giver has room.
    void update() override;

    void TriggerEnter();
    void TriggerExit();
    void TriggerStay() {}
    /// A handed-over item (or the finished object that replaced it) has arrived; the taker
    /// takes ownership of it.
    void GetResource(engine::SceneObject* _object);
    /// The slots still free for more: the empty ones less those reserved by items on their
    /// way in, from the player or a helper (0 once a store is full).
    int32_t FreeRoom() const;
    /// Every hand-over reserves a slot for each item before it sends it, so that items sent at
    /// the same time from anyone never overfill the taker. False (and nothing reserved) when
    /// no slot is free.
    bool ReserveSlot();
    /// An item that reserved its slot has arrived: it takes the slot (GetResource).
    void ReceiveReserved(engine::SceneObject* _object);
    /// An item that reserved a slot will not come (nothing was sent after all).
    void CancelReservation();
    /// Items on their way in, their slots reserved.
    int32_t Incoming() const { return incoming_; }
    engine::Vec3 ReturnTargetTakerPosition() const;
    engine::Vec3 ReturnTargetStakeTakerPosition() const;
    void StartConverting();
    engine::Routine CorConverting();
    void EnableCounterGUI();
    void DisableCounterGUI();
    void showTutorialOff();
    void tutorialDone();

    /// The paired giver is full (its CurrentGiftCount has reached its MaxGiftCount).
    bool giverFull() const;

  private:
    int32_t incoming_ = 0;
    void setCounterText();
    void countChanged();
    void carve(int leg, engine::Ref<engine::SceneObject> item);
    void converted(engine::SceneObject* item);
    void refill();
    void conversionTutorial();
};

}  // namespace stations
