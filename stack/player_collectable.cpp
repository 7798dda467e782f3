/*
 * Keeps two records of what the player carries in step: a counter per kind, changed through
 * ArcadeManager, and the item objects under StackParent, listed per kind and summed in
 * TotalCollectedCount. Pick-ups raise both, while ShowCredited and SendOff touch only the objects
 * because their counters are settled elsewhere. Hand-over, payment and throw-away are routines
 * that wait between items and may overlap, so they look at the shared state again after a wait
 * instead of relying on what they saw at the start. Kind 0, the coins, has a counter but no place
 * on the back, which is why loops over carried kinds start at 1. Capacity is a shared variable
 * holding the saved amount plus an effect bonus that has to be taken off again when the component
 * goes.
 */
#include "stack/player_collectable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ads/sdk.h"
#include "effects/effects.h"
#include "engine/audio/audio_source.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/game_events.h"
#include "frame/pref_keys.h"
#include "idle/arcade_manager.h"
#include "sound/feedback_sounds.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace stack {

namespace {

constexpr float kSlotHeight = 0.32f;
constexpr float kColumnDepth = -0.3f;
constexpr int32_t kColumnItems = 10;
constexpr float kStepSeconds = 0.1f;
constexpr float kTrashFlightSeconds = 0.1f;
constexpr float kTrashStepSeconds = 0.05f;
const engine::ui::CodeText kCapacityText{"最大容量已提升至: {0}", "stack/player_collectable"};
const engine::ui::CodeText kFullText{"满了", "stack/player_collectable"};

int32_t kindValue(frame::ResourceType kind) {
    return static_cast<int32_t>(kind);
}

idle::ArcadeManager* market() {
    return idle::ArcadeManager::Instance();
}

}  // namespace

// --- tables by kind ------------------------------------------------------------------------------

int32_t PlayerCollectable::ReturnResourceIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
int32_t PlayerCollectable::ReturnTakerTypeIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
int32_t PlayerCollectable::ReturnPurchaseTypeIndex(frame::ResourceType t) const {
    return frame::kindIndex(t);
}
// The index is not checked against the array, so a kind must map below kResourceKindCount.
frame::IntVariable* PlayerCollectable::ReturnCurrentCollectedCount(frame::ResourceType t) const {
    return CurrentCollectedCounts[static_cast<size_t>(frame::kindIndex(t))];
}
const engine::Template* PlayerCollectable::ReturnCollectPrefab(frame::ResourceType t) const {
    const frame::GameObjectVariable* v = ResourcePrefabs[static_cast<size_t>(frame::kindIndex(t))];
    return v ? v->Value.prefab : nullptr;
}

// An unset counter reads as 0, so Give and DelayedPurchase send nothing of that kind, while
// RoomFor reports the whole capacity.
int32_t PlayerCollectable::CounterValue(frame::ResourceType kind) const {
    const frame::IntVariable* c = ReturnCurrentCollectedCount(kind);
    return c ? c->Value : 0;
}

// The pointer leads into CollectedList itself: resizing that vector while holding it would leave
// it dangling.
std::vector<engine::Ref<engine::SceneObject>>* PlayerCollectable::ListOf(frame::ResourceType kind) {
    const auto index = static_cast<size_t>(frame::kindIndex(kind));
    return index < CollectedList.size() ? &CollectedList[index].objects : nullptr;
}

float PlayerCollectable::FlightSeconds() const {
    return collectMoveDuration ? collectMoveDuration->Value : 0.0f;
}

// --- layout --------------------------------------------------------------------------------------

engine::Vec3 PlayerCollectable::StackSlot(int32_t j) {
    // The remainder picks the row and the quotient the column. Item 13 gets row 3 and column 1, so
    // y = 0.96 and z = -0.3.
    return {0.0f, float(j % kColumnItems) * kSlotHeight, float(j / kColumnItems) * kColumnDepth};
}

// The arguments are ignored; the slot follows from the child count alone. The new item must
// already be a child of StackParent: as the twelfth child it gets index 11, so y = 0.32 and z =
// -0.3.
engine::Vec3 PlayerCollectable::setPositionStack(int32_t, float, float) {
    const engine::SceneObject* parent = StackParent.get();
    const auto children = parent ? int32_t(parent->childCount()) : 0;
    stackPos = StackSlot(children - 1);
    return stackPos;
}

namespace {
/// Bit for bit (0 and -0 differ), so skipping a move leaves exactly what the move would write.
bool sameBits(const engine::Vec3& a, const engine::Vec3& b) {
    return std::memcmp(&a, &b, sizeof(engine::Vec3)) == 0;
}
}  // namespace

// Lays the items out by kind and then by pick-up order, whereas AddItem places them by child
// order. An item of kind 2 picked up before one of kind 1 therefore swaps slots with it at the
// first call. Items of a kind stay together from then on until new ones land on top.
void PlayerCollectable::SetPositionsRight() {
    const float offset = CollectedItemsOffset ? CollectedItemsOffset->Value : 0.0f;
    int32_t count = 0;
    for (size_t k = 1; k < CollectedList.size(); ++k) {
        for (const auto& ref : CollectedList[k].objects) {
            engine::SceneObject* item = ref.get();
            // An expired reference takes no slot, because count rises only for live items; the
            // stack closes up without a gap.
            if (!item) continue;  // destroyed while still listed (thrown away)
            // Only the items whose slot changes are moved: after one item leaves, the items
            // before it keep their slots, so a whole hand-over moves each item a few times, not
            // every item at every step. The slot is StackSlot's arithmetic (with the authored
            // row height), so an item that landed in its slot is not moved again.
            const engine::Vec3 slot{0.0f, offset * float(count % kColumnItems),
                                    float(count / kColumnItems) * kColumnDepth};
            // In the first column both this slot and StackSlot compute 0 times a negative depth,
            // which gives -0, so the bitwise comparison still matches there. Writing a plain 0 in
            // one of the two places would make it fail and move landed items again.
            if (!sameBits(item->localPosition(), slot)) item->setLocalPosition(slot);
            ++count;
        }
    }
}

void PlayerCollectable::SetStraight(engine::SceneObject* _object) {
    if (_object) _object->setLocalRotation(engine::Quat::identity());
}

float PlayerCollectable::ReturnYPosition() const {
    return (CollectedItemsOffset ? CollectedItemsOffset->Value : 0.0f) * float(TotalCollectedCount);
}

// --- pick-up -------------------------------------------------------------------------------------

engine::SceneObject* PlayerCollectable::AddItem(frame::ResourceType kind, engine::Vec3 from,
                                                bool fly) {
    // Everything needed is checked before anything is created, so a null return leaves the list
    // and the stack as they were. TotalCollectedCount is left to the caller.
    engine::SceneObject* parent = StackParent.get();
    const engine::Template* prefab = ReturnCollectPrefab(kind);
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!parent || !prefab || !library) return nullptr;
    engine::SceneObject* item =
        library->instantiate(world(), *prefab, from, engine::Quat::identity(), parent);
    if (!item) return nullptr;
    if (auto* list = ListOf(kind)) list->emplace_back(item);
    // Comes after instantiate, since the slot is worked out from a child count that has to include
    // this item.
    const engine::Vec3 slot = setPositionStack();
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    if (fly && tweens)
        tweens->localMove(item, slot, FlightSeconds()).onComplete([item, slot] {
            item->setLocalPosition(slot);  // exactly: the flight's last step may miss it by a bit
            item->setLocalRotation(engine::Quat::identity());
        });
    else
        item->setLocalPosition(slot);
    return item;
}

// Capacity applies to each kind separately, not to the whole stack: at capacity 5, a kind at 5 is
// refused while another at 4 is still taken. With no capacity variable the pick-up is refused too,
// but without the sign.
void PlayerCollectable::Collect(engine::Vec3 _collectedItemPosition,
                                frame::ResourceType _collectableType) {
    if (!MaxCollectableCount || CounterValue(_collectableType) >= Capacity()) {
        engine::traceEvent("collect_refused", [&] {
            return nlohmann::json{{"kind", kindValue(_collectableType)}};
        });
        if (MaxCollectableCount) RefuseFull();
        return;
    }
    // Listeners run before the counter and the total change, so they still see the values from
    // before this pick-up.
    onCollect.invoke();
    if (idle::ArcadeManager* m = market()) m->IncreaseResource(1, kindValue(_collectableType));
    AddItem(_collectableType, _collectedItemPosition);
    ++TotalCollectedCount;
    sound::FeedbackSounds::request(sound::Effect::Pickup);
    engine::traceEvent("collect", [&] {
        return nlohmann::json{{"kind", kindValue(_collectableType)},
                              {"counter", CounterValue(_collectableType)},
                              {"total", TotalCollectedCount}};
    });
}

void PlayerCollectable::ShowCredited(frame::ResourceType kind, int32_t amount, engine::Vec3 from) {
    const int32_t k = frame::kindIndex(kind);
    if (k == 0) return;  // coins are not carried
    // Capacity is not checked here, as the units already count elsewhere. The total rises only for
    // items that were really made.
    for (int32_t i = 0; i < amount; ++i)
        if (AddItem(kind, from)) ++TotalCollectedCount;
}

int32_t PlayerCollectable::SendOff(frame::ResourceType kind, int32_t amount, engine::Vec3 to) {
    auto* list = frame::kindIndex(kind) == 0 ? nullptr : ListOf(kind);
    int32_t sent = 0;
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    // Expired references are dropped without counting as sent. With a live item, an expired one
    // and a live one listed, an amount of 2 empties the list and returns 2.
    while (list && !list->empty() && sent < amount) {
        engine::SceneObject* item = list->back().get();
        list->pop_back();
        if (!item) continue;
        // Detaching at once lowers the child count, so an item added during this flight gets the
        // slot that has become free.
        item->setParent(nullptr, true);
        if (tweens)
            tweens->move(item, to, FlightSeconds()).onComplete([item] {
                item->world().destroy(item);
            });
        else
            world().destroy(item);
        --TotalCollectedCount;
        ++sent;
    }
    // One layout pass after the loop is enough, because the loop runs without a wait in between.
    if (sent > 0) SetPositionsRight();
    return sent;
}

void PlayerCollectable::RebuildFromCounters() {
    engine::SceneObject* parent = StackParent.get();
    if (!parent) return;
    for (int32_t k = 1; k < frame::kResourceKindCount; ++k) {
        const auto kind = static_cast<frame::ResourceType>(k);
        // Only the shortfall is made: a counter of 5 with 2 items carried adds 3. A negative
        // result skips the loop, so a second call adds nothing and surplus items are not removed.
        const int32_t missing = CounterValue(kind) - CarriedCount(kind);
        for (int32_t i = 0; i < missing; ++i)
            if (AddItem(kind, parent->position(), false)) ++TotalCollectedCount;
    }
    SetPositionsRight();
}

// Counts live references rather than taking the list's size, since an item destroyed while still
// listed leaves an expired entry behind.
int32_t PlayerCollectable::CarriedCount(frame::ResourceType kind) const {
    const auto index = static_cast<size_t>(frame::kindIndex(kind));
    if (index >= CollectedList.size()) return 0;
    int32_t n = 0;
    for (const auto& item : CollectedList[index].objects)
        if (item) ++n;
    return n;
}

int32_t PlayerCollectable::RoomFor(frame::ResourceType kind) const {
    if (!MaxCollectableCount) return 0;
    // The counter can exceed the capacity, for instance after the effect bonus shrinks. Capacity 5
    // with a counter of 7 gives 0 rather than -2.
    return std::max(Capacity() - CounterValue(kind), 0);
}

// The search skips kind 0, which leaves 0 free to mean that no list held the item. It returns
// straight after the erase because the iterator is no longer valid then.
int32_t PlayerCollectable::Unlist(const engine::SceneObject* item) {
    for (size_t k = 1; k < CollectedList.size(); ++k) {
        auto& objects = CollectedList[k].objects;
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->get() == item) {
                objects.erase(it);
                return int32_t(k);
            }
    }
    return 0;
}

// --- the sign over the player --------------------------------------------------------------------

void PlayerCollectable::ShowSign(const std::string& message) {
    engine::SceneObject* panel = signPanel.get();
    if (!panel) return;
    // Has to be read before the panel is activated, or each request would look like a repeat and
    // the sound would never play.
    const bool wasShown = SignShown();
    if (engine::ui::Text* text = signText.get()) text->setText(message);
    panel->setActive(true);
    // A repeated request moves the deadline. With 0.9 s, a sign shown at 10.0 and asked for again
    // at 10.5 comes down at 11.4.
    signHideAt_ = world().time().time + double(signDisplayDuration);
    if (wasShown) return;
    if (engine::AudioSource* sound = signSound.get()) sound->Play();
    engine::traceEvent("sign", [&] { return nlohmann::json{{"text", message}}; });
}

void PlayerCollectable::RefuseFull() {
    ShowSign(kFullText.key());
}

bool PlayerCollectable::SignShown() const {
    const engine::SceneObject* panel = signPanel.get();
    return panel && panel->activeSelf();
}

void PlayerCollectable::update() {
    // Runs ahead of the early return so that effect changes are picked up with no sign showing. A
    // deadline below 0 means none is pending.
    ApplyCapacityEffect();
    if (signHideAt_ < 0.0 || world().time().time < signHideAt_) return;
    signHideAt_ = -1.0;
    if (engine::SceneObject* panel = signPanel.get()) panel->setActive(false);
}

// --- the item a transfer step sends ----------------------------------------------------------

engine::SceneObject* PlayerCollectable::TakeNewest(frame::ResourceType kind, bool& fromList) {
    fromList = false;
    if (auto* list = ListOf(kind)) {
        while (!list->empty()) {
            engine::SceneObject* item = list->back().get();
            list->pop_back();
            if (item) {
                fromList = true;
                return item;
            }
        }
    }
    // Counted but not carried (a counter credited without an item, or an item taken by a
    // parallel transfer of the same kind): made at the top of the stack and sent like a
    // carried one.
    engine::SceneObject* parent = StackParent.get();
    const engine::Template* prefab = ReturnCollectPrefab(kind);
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!parent || !prefab || !library) return nullptr;
    // The copy is not a child yet, so the child count itself is the next free index: with 10
    // children it appears in slot 10, the bottom of the second column. The slot is local and
    // instantiate is given world points, hence the conversion.
    const engine::Vec3 top = parent->transformPoint(StackSlot(int32_t(parent->childCount())));
    return library->instantiate(world(), *prefab, top, engine::Quat::identity(), parent);
}

// Called after the counter and the total have dropped, so the trace shows what is left after this
// item.
void PlayerCollectable::TraceGive(frame::ResourceType kind) {
    sound::FeedbackSounds::request(sound::Effect::HandOver);
    engine::traceEvent("give", [&] {
        const stations::Taker* taker = currentTaker.get();
        return nlohmann::json{{"kind", kindValue(kind)},
                              {"taker", taker ? taker->object()->path() : std::string()},
                              {"counter", CounterValue(kind)},
                              {"total", TotalCollectedCount}};
    });
    // An item handed to a ship's store is a delivery the goals count.
    if (const stations::Taker* taker = currentTaker.get(); taker && taker->isCollectionDone)
        frame::GameEvents::note({"delivered", int(kindValue(kind)), 1, {}});
}

// --- hand-over -----------------------------------------------------------------------------------

void PlayerCollectable::Give(stations::Taker* _taker, engine::Vec3 _targetPosition, int32_t _amount,
                             frame::ResourceType _takerType, engine::SceneObject* _takerParent,
                             engine::Vec3 scaleObj, bool isFinalOutput,
                             const engine::Template* finalObject) {
    // A call during a running hand-over is dropped, not queued, so currentTaker is not replaced
    // here under the routine that TraceGive reports on.
    if (CounterValue(_takerType) <= 0 || isGivingStart) return;
    currentTaker = _taker;
    startRoutine(DelayedGive(_targetPosition, _amount, _takerType,
                             engine::Ref<engine::SceneObject>(_takerParent), scaleObj,
                             isFinalOutput, finalObject));
}

// The routine outlives the call that started it, so the parent is held as a Ref that can be seen
// to expire. finalObject is a plain pointer and must stay valid until the routine ends.
engine::Routine PlayerCollectable::DelayedGive(engine::Vec3 _targetPosition, int32_t _amount,
                                               frame::ResourceType _takerType,
                                               engine::Ref<engine::SceneObject> _takerParent,
                                               engine::Vec3 scaleObj, bool isFinalOutput,
                                               const engine::Template* finalObject) {
    const int32_t n = CounterValue(_takerType);
    // The loop makes the smaller of n and _amount steps. With n = 5 and _amount = 3, stop is 1 and
    // i runs 4, 3, 2; with _amount = 8, stop is raised from -4 to -1 and all 5 go. The index only
    // counts steps and does not choose the item.
    int32_t stop = n - _amount - 1;
    if (stop < -1) stop = -1;
    isGivingStart = true;
    // Every item goes to the taker of this hand-over, into a slot it reserved there.
    const engine::Ref<stations::Taker> receiver = currentTaker;
    for (int32_t i = n - 1; i > stop; --i) {
        co_await engine::WaitSeconds{StepSeconds()};
        // The counter is the truth of what is carried: nothing left of the kind ends it.
        if (CounterValue(_takerType) <= 0) break;
        // The taker filled meanwhile (a helper's items, a batch still flying): it ends here;
        // the taker asks again when a slot frees up.
        stations::Taker* to = receiver.get();
        // Reserving comes before TakeNewest, so a refusal leaves the stack untouched. From here on
        // the reservation must end in ReceiveReserved or CancelReservation, or the taker would go
        // on holding a slot for an item that does not come.
        if (!to || !to->ReserveSlot()) break;
        bool fromList = false;
        engine::SceneObject* item = TakeNewest(_takerType, fromList);
        if (!item) {
            to->CancelReservation();
            break;
        }
        // Paid only once there is an item to send, so a failed TakeNewest costs nothing.
        if (idle::ArcadeManager* m = market()) m->DecreaseResource(1, kindValue(_takerType));

        engine::SceneObject* takerParent = _takerParent.get();
        engine::SceneObject* flying = item;
        if (isFinalOutput) {
            // The taker's collection is finished: a finished object flies in its place.
            const engine::Vec3 from = item->position();
            world().destroy(item);
            flying = nullptr;
            engine::ContentLibrary* library = engine::ContentLibrary::current();
            if (finalObject && library)
                flying = library->instantiate(world(), *finalObject, from, engine::Quat::identity(),
                                              StackParent.get());
        }
        if (flying) {
            flying->setParent(takerParent, true);
            if (isFinalOutput) flying->setLocalScale(scaleObj);
            flying->setLocalRotation(engine::Quat::identity());
            // Captures the receiver and the object but not this component, so a landing does not
            // depend on the stack still existing. If the taker is gone by then, the object is
            // destroyed instead of being left in the world.
            auto land = [receiver, flying] {
                if (stations::Taker* taker = receiver.get())
                    taker->ReceiveReserved(flying);
                else
                    flying->world().destroy(flying);
            };
            // The target's meaning depends on the mode: a finished object moves in the local space
            // of _takerParent, an ordinary item to a world point. Callers must pass
            // _targetPosition to match.
            if (engine::TweenSystem* tweens = engine::TweenSystem::of(world())) {
                if (isFinalOutput)
                    tweens->localMove(flying, _targetPosition, FlightSeconds()).onComplete(land);
                else
                    tweens->move(flying, _targetPosition, FlightSeconds()).onComplete(land);
            } else {
                land();
            }
        } else {
            to->CancelReservation();
        }
        if (fromList) --TotalCollectedCount;
        TraceGive(_takerType);
        SetPositionsRight();
    }
    // Each early end of the loop is a break that leads here. Leaving by co_return instead would
    // keep the flag set and block later calls to Give.
    isGivingStart = false;
}

void PlayerCollectable::StopGiving() {}

// --- payment -------------------------------------------------------------------------------------

void PlayerCollectable::Purchase(frame::ResourceType _purchasableType, engine::Vec3 _targetPosition,
                                 int32_t _price, stations::PurchasableItem* item) {
    currentPurchaseItem = item;
    StartDelayedPurchase(_purchasableType, _targetPosition, _price);
}

void PlayerCollectable::StartDelayedPurchase(frame::ResourceType _purchasableType,
                                             engine::Vec3 _targetPosition, int32_t _price) {
    startRoutine(DelayedPurchase(_purchasableType, _targetPosition, _price));
}

// Uses the same step count as DelayedGive: a counter of 4 and a price of 2 give stop = 1 and two
// steps. No flag keeps payments apart, so the counter is checked after each wait in case something
// else used up the kind.
engine::Routine PlayerCollectable::DelayedPurchase(frame::ResourceType _purchasableType,
                                                   engine::Vec3 _targetPosition, int32_t _price) {
    const int32_t n = CounterValue(_purchasableType);
    int32_t stop = n - _price - 1;
    if (stop < -1) stop = -1;
    for (int32_t i = n - 1; i > stop; --i) {
        co_await engine::WaitSeconds{StepSeconds()};
        if (CounterValue(_purchasableType) <= 0) break;
        bool fromList = false;
        engine::SceneObject* item = TakeNewest(_purchasableType, fromList);
        if (!item) break;
        if (idle::ArcadeManager* m = market()) m->DecreaseResource(1, kindValue(_purchasableType));
        // The price drops as the item leaves, not when it lands. The purchase point is looked up
        // at each step, so a change of currentPurchaseItem applies from the next item on.
        if (stations::PurchasableItem* point = currentPurchaseItem.get()) point->DecreasePrice();
        item->setParent(nullptr, true);
        if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
            tweens->move(item, _targetPosition, FlightSeconds()).onComplete([item] {
                item->world().destroy(item);
            });
        else
            world().destroy(item);
        if (fromList) --TotalCollectedCount;
        SetPositionsRight();
    }
}

void PlayerCollectable::StopPurchasing() {}

// --- throw-away ----------------------------------------------------------------------------------

void PlayerCollectable::trashAllCollect(engine::SceneObject* trashPos) {
    if (isTrashing) return;
    const engine::SceneObject* parent = StackParent.get();
    // The amount is fixed at the start. Items picked up later join at the end of the children and
    // the index only goes down, so with 3 children at the start positions 2, 1 and 0 are visited
    // and a newcomer appended behind them stays.
    const int32_t amount = parent ? int32_t(parent->childCount()) : 0;
    engine::traceEvent("trash", [&] { return nlohmann::json{{"items", amount}}; });
    startRoutine(trashAllCollectables(engine::Ref<engine::SceneObject>(trashPos), amount));
}

engine::Routine PlayerCollectable::trashAllCollectables(engine::Ref<engine::SceneObject> trashPos,
                                                        int32_t amount) {
    isTrashing = true;
    trashStopRequested_ = false;
    // The stop request is tested after the wait, so it takes effect before the next item leaves,
    // about 0.05 s later at most. An item already in flight still goes.
    for (int32_t i = amount - 1; i >= 0 && !trashStopRequested_; --i) {
        engine::SceneObject* parent = StackParent.get();
        // Hand-overs and payments running beside take children away: positions that no
        // longer exist are skipped.
        if (parent && size_t(i) < parent->childCount()) {
            engine::SceneObject* item = parent->child(size_t(i));
            // Off the back as it leaves: its kind's counter drops with it.
            if (const int32_t kind = Unlist(item); kind > 0) {
                --TotalCollectedCount;
                if (idle::ArcadeManager* m = market()) m->DecreaseResource(1, kind);
            }
            item->setParent(nullptr, true);
            engine::TweenSystem* tweens = engine::TweenSystem::of(world());
            const engine::SceneObject* marker = trashPos.get();
            if (tweens && marker)
                tweens->move(item, marker->position(), kTrashFlightSeconds).onComplete([item] {
                    item->world().destroy(item);
                });
            else
                world().destroy(item);
        }
        co_await engine::WaitSeconds{kTrashStepSeconds};
    }
    // What was picked up meanwhile stays carried and counted; every other counter (coins
    // included) is cleared, unless the player stepped off first: then only what left is gone.
    const bool stopped = trashStopRequested_;
    trashStopRequested_ = false;
    if (idle::ArcadeManager* m = market(); m && !stopped) {
        bool carrying = false;
        for (int32_t k = 1; k < frame::kResourceKindCount; ++k)
            carrying = carrying || CarriedCount(static_cast<frame::ResourceType>(k)) > 0;
        if (!carrying) {
            m->resetResourceData();
        } else {
            for (int32_t k = 0; k < frame::kResourceKindCount; ++k) {
                const auto kind = static_cast<frame::ResourceType>(k);
                // A counter of 7 with 2 items still carried is lowered by 5. For kind 0 the
                // carried part is taken as 0, so the whole counter goes.
                const int32_t extra = m->Counter(k) - (k == 0 ? 0 : CarriedCount(kind));
                if (extra != 0) m->DecreaseResource(extra, k);
            }
        }
    }
    // The total is built anew from the lists after the expired entries are removed, since their
    // sizes would otherwise include destroyed items.
    TotalCollectedCount = 0;
    for (size_t k = 1; k < CollectedList.size(); ++k) {
        std::erase_if(CollectedList[k].objects, [](const auto& item) { return !item; });
        TotalCollectedCount += int32_t(CollectedList[k].objects.size());
    }
    isTrashing = false;
}

void PlayerCollectable::stopTrashing() {
    if (isTrashing) trashStopRequested_ = true;
}

// --- capacity ------------------------------------------------------------------------------------

void PlayerCollectable::start() {
    LoadCapacity();
    ApplyCapacityEffect();
    RebuildFromCounters();
}

// Runs each frame from update, so the version check keeps the usual case cheap. Only the
// difference is added: when the effect's total goes from 2 to 3.7, the floor is 3 and the capacity
// rises by 1. Negative totals count as 0.
void PlayerCollectable::ApplyCapacityEffect() {
    const effects::Effects* effects = effects::Effects::Instance();
    if (!effects || effects->version() == effectsVersion_) return;
    effectsVersion_ = effects->version();
    const auto bonus =
        int32_t(std::floor(std::max(effects->total(effects::Effect::CarryCapacity), 0.0)));
    if (bonus == capacityBonus_ || !MaxCollectableCount) return;
    MaxCollectableCount->Value += bonus - capacityBonus_;
    capacityBonus_ = bonus;
}

void PlayerCollectable::onDestroy() {
    // The asset outlives a scene load; it is gone with the content when the game ends.
    if (capacityBonus_ != 0 && MaxCollectableCount && engine::ContentLibrary::current())
        MaxCollectableCount->Value -= capacityBonus_;
    capacityBonus_ = 0;
}

float PlayerCollectable::StepSeconds() const {
    // A higher factor shortens the step: 2 gives 0.05 s between items. The factor must not be 0.
    return kStepSeconds / float(effects::Effects::factorOf(effects::Effect::HandOverPace));
}

void PlayerCollectable::LoadCapacity() {
    engine::PreferenceStore* prefs = world().services().prefs;
    // The stored number excludes the effects, so the bonus already applied is added back: 6 saved
    // with a bonus of 2 gives 8. This keeps the result right whether it runs before or after
    // ApplyCapacityEffect.
    if (MaxCollectableCount && prefs && prefs->hasKey(frame::keys::PlayerMaxCapacity))
        MaxCollectableCount->Value = prefs->getInt(frame::keys::PlayerMaxCapacity) + capacityBonus_;
}

void PlayerCollectable::UpgradeMaxCapacity() {
    // The answer may arrive after this component is destroyed; the Ref then yields null and the
    // result is dropped.
    engine::Ref<PlayerCollectable> self(this);
    Pelko::Sdk::showVideo([self](Pelko::AdState state) {
        if (PlayerCollectable* stack = self.get()) stack->OnVideoResult(state);
    });
}

void PlayerCollectable::OnVideoResult(Pelko::AdState state) {
    if (state != Pelko::AdState::SUCC || !MaxCollectableCount) return;
    MaxCollectableCount->Value += capacityUpgradeStep;
    const int32_t capacity = MaxCollectableCount->Value;
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        // The saved capacity is the one the videos bought; the effects come on top at start.
        prefs->setInt(frame::keys::PlayerMaxCapacity, capacity - capacityBonus_);
        prefs->save();
    }
    engine::traceEvent("capacity", [&] { return nlohmann::json{{"value", capacity}}; });
    const std::string value = std::to_string(Capacity());
    ShowPopup(engine::ui::formatText(kCapacityText, {value}));
    // The popup reads in the player's language, also after a switch while it shows.
    if (engine::ui::Text* text = popupText.get()) text->setFormatted(kCapacityText, {value});
}

void PlayerCollectable::ShowPopup(const std::string& message) {
    engine::SceneObject* panel = popupPanel.get();
    engine::ui::Text* text = popupText.get();
    if (!panel || !text) {
        engine::log::warning("未在 PlayerCollectable 中分配弹窗 UI 组件！");
        return;
    }
    text->setText(message);
    panel->setActive(true);
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    // The previous sequence must end first, or its closing callback would hide the panel while the
    // new message is showing.
    if (tweens) tweens->kill(popupTween, false);
    panel->setLocalScale({0, 0, 0});
    if (!tweens) return;
    // With the default display time the popup lasts 0.25 + 1.2 + 0.2 = 1.65 s, after which the
    // panel is deactivated.
    engine::Sequence popup = tweens->sequence();
    popup.append(tweens->scale(panel, 1.0f, 0.25f).setEase(engine::Ease::OutBack))
        .interval(popupDisplayDuration)
        .append(tweens->scale(panel, 0.0f, 0.2f).setEase(engine::Ease::InBack))
        .callback([panel] { panel->setActive(false); })
        .setLink(panel);
    popupTween = popup;
}

void PlayerCollectable::ClosePopup() {
    engine::SceneObject* panel = popupPanel.get();
    if (!panel || !panel->activeSelf()) return;
    // Ends the running sequence too, so it does not go on scaling a panel that is already hidden.
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
        tweens->kill(popupTween, false);
    panel->setActive(false);
    engine::traceEvent("popup_closed");
}

// --- report --------------------------------------------------------------------------------------

void PlayerCollectable::onApplicationQuit() {
    StackReport::get().look(*this);
}

StackReport& StackReport::get() {
    static StackReport report;
    return report;
}

// Replaces the previous look completely. The per-kind numbers are counted from live items, while
// the total is copied from the stack's own tally.
void StackReport::look(const PlayerCollectable& s) {
    seen = true;
    stack.fill(0);
    for (size_t k = 0; k < s.CollectedList.size() && k < stack.size(); ++k)
        for (const auto& item : s.CollectedList[k].objects)
            if (item) ++stack[k];  // items destroyed while listed are not carried
    total = s.TotalCollectedCount;
    capacity = s.MaxCollectableCount ? s.Capacity() : 0;
}

// With no tagged player, or no stack on it, the last look stays as it was.
void StackReport::look(engine::World& world) {
    if (engine::SceneObject* player = world.findWithTag("Player"))
        if (const auto* s = player->getComponent<PlayerCollectable>()) look(*s);
}

}  // namespace stack
