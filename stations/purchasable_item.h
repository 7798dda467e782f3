// A purchase point: paid in carried items of one kind, it unlocks a machine or an area. Each
// item delivered by the player's stack lowers the price by 1; at 0 the point is bought: the
// model switches to its bought look with a short pop and `OnPurchasedEvent` fires. A point
// priced in money instead (`moneyPrice`, an area's gate) shows "$" and its price and is bought
// at once when the player steps on it with the balance to pay it; carried goods stay on the back.
// Afterwards standing on the point fires `OnStayEvent` on every physics tick.
//
// PatchUnlocker: a contact zone that records whether a filtered object touches it.
#pragma once

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "frame/resource_type.h"
#include "frame/variables.h"
#include "stations/trigger_zones.h"

namespace engine::ui {
class Text;
}

namespace stations {

class ObjectTrigger;

class PurchasableItem : public engine::Component {
  public:
    frame::ResourceType purchasableType = frame::ResourceType::Type0;
    bool isPurchased = false;
    int32_t runtimePrice = 0;
    /// The full price in items; the level set-up may write it at creation, before start.
    int32_t Price = 0;
    /// The price in money (0: the point is paid in goods); the level set-up may write it before
    /// start.
    int32_t moneyPrice = 0;
    frame::BoolVariable* showMeshStart = nullptr;
    frame::MaterialVariable* SaleMaterial = nullptr;
    frame::MaterialVariable* PurchasedMaterial = nullptr;
    engine::Ref<engine::SceneObject> Mesh;
    engine::Ref<engine::ui::Text> text;
    engine::Ref<stations::ObjectTrigger> ObjectTrigger;
    engine::Event OnStayEvent;
    engine::Event OnPurchasedEvent;
    engine::Ref<engine::SceneObject> meshMaterialObj;
    bool meshFXEnable = false;
    bool isVisited = false;

    void start() override;

    void TriggerEnter();
    void TriggerExit();
    void TriggerStay();
    /// One due item has left the player's stack for this point.
    void DecreasePrice();
    void UpdateText();
    void OnPurchased();
    /// Whether a point priced in money can be paid from the balance now.
    bool affordable() const;
    /// Offers a bought point again at `price` (an upgrade pad's next level); whoever stands on
    /// it starts paying at once.
    void Offer(int32_t price);
    float ReturnOnePercent(float _value) const { return _value / 100.0f; }
    engine::Routine ReturnNormalScale(engine::Vec3 _scale);
    void showTutorial();

  private:
    /// Goods delivered to this point so far (carried items or counter-credited units alike).
    int32_t paidItems_ = 0;
    /// Offered again while the carrier may still stand on it: the next stay starts the payment.
    bool offeredAgain_ = false;
    void swapMaterial(frame::MaterialVariable* material);
    void setPriceText(int32_t value);
};

class PatchUnlocker : public CollisionEvents {
  public:
    bool isInside = false;

    void CollisionEnter(const engine::Collision& triggeredObject) override;
    void CollisionExit(const engine::Collision& triggeredObject) override;
    void CollisionStay(const engine::Collision& triggeredObject) override;
};

}  // namespace stations
