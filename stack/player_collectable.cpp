// Placeholder bodies; the carried stack is being written.
#include "stack/player_collectable.h"

namespace stack {

void PlayerCollectable::start() {}
void PlayerCollectable::Collect(engine::Vec3, frame::ResourceType) {}
engine::Vec3 PlayerCollectable::setPositionStack(int32_t, float, float) {
    return stackPos;
}
void PlayerCollectable::SetPositionsRight() {}
void PlayerCollectable::SetStraight(engine::SceneObject*) {}
float PlayerCollectable::ReturnYPosition() const {
    return 0;
}
int32_t PlayerCollectable::ReturnResourceIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
int32_t PlayerCollectable::ReturnTakerTypeIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
int32_t PlayerCollectable::ReturnPurchaseTypeIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
frame::IntVariable* PlayerCollectable::ReturnCurrentCollectedCount(frame::ResourceType t) const {
    return CurrentCollectedCounts[static_cast<size_t>(frame::kindIndex(t))];
}
const engine::Template* PlayerCollectable::ReturnCollectPrefab(frame::ResourceType) const {
    return nullptr;
}
void PlayerCollectable::LoadCapacity() {}
void PlayerCollectable::UpgradeMaxCapacity() {}
void PlayerCollectable::ShowPopup(const std::string&) {}
void PlayerCollectable::Give(stations::Taker*, engine::Vec3, int32_t, frame::ResourceType,
                             engine::SceneObject*, engine::Vec3, bool, const engine::Template*) {}
void PlayerCollectable::StopGiving() {}
void PlayerCollectable::Purchase(frame::ResourceType, engine::Vec3, int32_t,
                                 stations::PurchasableItem*) {}
void PlayerCollectable::StartDelayedPurchase(frame::ResourceType, engine::Vec3, int32_t) {}
void PlayerCollectable::StopPurchasing() {}
void PlayerCollectable::trashAllCollect(engine::SceneObject*) {}

}  // namespace stack
