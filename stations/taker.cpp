/*
 * Collects items from the player's stack and, when tied to a giver, converts them one at a time.
 * Entering the zone asks the stack to give, and GetResource accepts each item. The list
 * TakedObjects is the source of the count, the label and the report. A conversion round removes
 * one item, after a timed wait or at the end of a carving trip, and starts the next while items
 * remain and the giver has room. isConverting keeps a second chain from starting; isStart admits
 * one piece at a time to the carving path.
 */
#include "stations/taker.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "idle/arcade_manager.h"
#include "levels/game_manager.h"
#include "stack/player_collectable.h"
#include "stations/counter_panel.h"
#include "stations/giver.h"
#include "stations/station_report.h"
#include "stations/station_support.h"
#include "stations/trigger_zones.h"
#include "ui/tutorial_line_manager.h"

namespace stations {

void WoodCarting::resetData() {
    if (engine::SceneObject* o = originalWood.get()) o->setActive(false);
    if (engine::SceneObject* c = cartingWood.get()) c->setActive(true);
}

void Taker::start() {
    isFull = false;
    // Settled first, because the stack layout, the label and the report below all use the final
    // capacity.
    if (MaxTakerCount == 0) MaxTakerCount = int32_t(TakerPositions.size());
    ObjectTrigger.reset(getComponent<stations::ObjectTrigger>());
    // A store shows what it still needs from the level's start to its end; the panel of any
    // other taker starts hidden and comes up while the player stands in its zone.
    if (isCollectionDone)
        EnableCounterGUI();
    else
        DisableCounterGUI();
    stackPosition.clear();
    stackPosition.reserve(size_t(std::max(MaxTakerCount, 0)));
    for (int32_t i = 0; i < MaxTakerCount; ++i) {
        const int32_t layer = i / 4;
        const int32_t column = i % 4;
        // Rows of four run along z, spaced by xOffSet, and the first layer already lies one
        // yOffSet above startStackPos. Item 5 is in layer 1, column 1: 2 * yOffSet up and 1 *
        // xOffSet along z.
        stackPosition.push_back({startStackPos.x, startStackPos.y + float(layer + 1) * yOffSet,
                                 startStackPos.z + float(column) * xOffSet});
    }
    TakedObjects.reserve(size_t(std::max(MaxTakerCount, 0)));
    setCounterText();
    if (engine::ui::Image* image = CounterResourceImage.get())
        if (idle::ArcadeManager* arcade = idle::ArcadeManager::Instance())
            image->sprite = arcade->getResourceSprite(static_cast<int32_t>(takerType));
    StationReport::taker(*this, TakedObjectsCount, MaxTakerCount);
}

// A missing giver counts as full, so conversion stops when there is nowhere for its result to go.
bool Taker::giverFull() const {
    const Giver* g = giver.get();
    return !g || g->CurrentGiftCount >= g->MaxGiftCount;
}

// Conversion ends when the giver fills up; polling here resumes it once gifts have been taken
// away.
void Taker::update() {
    if (isTakerAndGiver && giver && !isConverting && TakedObjectsCount > 0 && !giverFull())
        StartConverting();
}

void Taker::setCounterText() {
    engine::ui::Text* label = CounterText.get();
    if (!label) return;
    char buffer[32];
    const int len = std::snprintf(buffer, sizeof buffer, "%d/%d", TakedObjectsCount, MaxTakerCount);
    label->setText(std::string_view(buffer, size_t(len > 0 ? len : 0)));
}

// Has to follow each change to TakedObjects, or the count, label and report fall out of step with
// the list.
void Taker::countChanged() {
    TakedObjectsCount = int32_t(TakedObjects.size());
    setCounterText();
    StationReport::taker(*this, TakedObjectsCount, MaxTakerCount);
}

// The held count is the index of the next free slot: with 3 held it is TakerPositions[3]. An unset
// slot or an index past the end falls back to the taker's own position.
engine::Vec3 Taker::ReturnTargetTakerPosition() const {
    const size_t k = size_t(std::max(TakedObjectsCount, 0));
    if (k < TakerPositions.size())
        if (const engine::SceneObject* slot = TakerPositions[k].get()) return slot->position();
    return object()->position();
}

engine::Vec3 Taker::ReturnTargetStakeTakerPosition() const {
    const size_t k = size_t(std::max(TakedObjectsCount, 0));
    if (k < stackPosition.size()) return stackPosition[k];
    return stackPosition.empty() ? startStackPos : stackPosition.back();
}

// --- zone ----------------------------------------------------------------------------------------

void Taker::TriggerEnter() {
    EnableCounterGUI();
    if (TakedObjectsCount >= MaxTakerCount) return;
    isPlayerStillEnter = true;
    const bool store = isCollectionDone;
    // Stack positions are local (GetResource applies them with setLocalPosition) while slot
    // positions are world ones, so target and parent must be chosen by the same flag.
    const engine::Vec3 target =
        store ? ReturnTargetStakeTakerPosition() : ReturnTargetTakerPosition();
    engine::SceneObject* parent = store ? finalContainerStakeParent.get() : TakerParent.get();
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    if (stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr))
        pc->Give(this, target, MaxTakerCount - TakedObjectsCount, takerType, parent, stackScale,
                 isCollectionDone, setFinalObjects);
}

void Taker::TriggerExit() {
    isPlayerStillEnter = false;
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    if (stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr))
        pc->StopGiving();
    if (!isCollectionDone) DisableCounterGUI();
}

void Taker::GetResource(engine::SceneObject* _object) {
    if (!_object) return;
    // Taken before the push, so it is this item's index and still picks its place after
    // countChanged has raised the count.
    const size_t k = TakedObjects.size();
    TakedObjects.push_back(engine::Ref<engine::SceneObject>(_object));
    // TakedObjectsCount is still the old value in this block: with a capacity of 10, listeners see
    // 9 while isFull is set and the list holds ten.
    if (isCollectionDone && int32_t(k) + 1 == MaxTakerCount) {
        isFull = true;
        onStoreFilled(this);
        // The level's win check runs before this taker shows its new count.
        if (levels::GameManager* level = levels::GameManager::instance.get())
            level->checkStatusGame();
    }
    countChanged();
    engine::traceEvent("taken", [&] {
        return nlohmann::json{
            {"taker", object()->path()}, {"count", TakedObjectsCount}, {"max", MaxTakerCount}};
    });
    if (isCollectionDone) {
        if (k < stackPosition.size()) _object->setLocalPosition(stackPosition[k]);
    } else if (k < TakerPositions.size()) {
        if (const engine::SceneObject* slot = TakerPositions[k].get())
            _object->setPosition(slot->position());
    }
    if (isTakerAndGiver && giver) StartConverting();
    OnTaked.invoke();
}

// Reserved places count as used: a capacity of 10 with 6 held and 3 incoming leaves 1.
int32_t Taker::FreeRoom() const {
    if (isCollectionDone && isFull) return 0;
    return std::max(MaxTakerCount - TakedObjectsCount - incoming_, 0);
}

// Each successful reservation must be closed by one ReceiveReserved or CancelReservation, or its
// place stays blocked.
bool Taker::ReserveSlot() {
    if (FreeRoom() <= 0) return false;
    ++incoming_;
    return true;
}

void Taker::ReceiveReserved(engine::SceneObject* _object) {
    // Released first, since the item would otherwise count as both incoming and held.
    CancelReservation();
    GetResource(_object);
}

void Taker::CancelReservation() {
    if (incoming_ > 0) --incoming_;
}

// --- conversion ----------------------------------------------------------------------------------

void Taker::StartConverting() {
    if (!isConverting) startRoutine(CorConverting());
}

engine::Routine Taker::CorConverting() {
    if (TakedObjectsCount <= 0 || giverFull()) {
        if (giverFull()) isConverting = false;
        co_return;
    }
    isConverting = true;
    if (woodAnimation.empty()) {
        co_await engine::WaitSeconds{ConvertingSpeed};
    } else {
        // isStart is the path's free sign: taken here, and given back when the trip ends or when
        // this round is called off below. Otherwise the next round would wait for ever.
        co_await engine::WaitUntil([this] { return isStart; });
        isStart = false;
    }
    // Items or the giver's room may have gone during the wait, so both are tested again.
    if (TakedObjectsCount <= 0 || giverFull() || TakedObjects.empty()) {
        isConverting = false;
        if (!woodAnimation.empty()) isStart = true;
        co_return;
    }
    engine::SceneObject* item = TakedObjects[size_t(TakedObjectsCount) - 1].get();
    if (!woodAnimation.empty()) {
        carve(0, engine::Ref<engine::SceneObject>(item));
        co_return;
    }
    if (engine::SceneObject* sink = ConverterObj.get(); sink && item) {
        if (engine::TweenSystem* tweens = engine::TweenSystem::of(world())) {
            engine::Ref<engine::SceneObject> ref(item);
            tweens->move(item, sink->position(), 0.3f).onComplete([ref] {
                if (engine::SceneObject* o = ref.get()) o->world().destroy(o);
            });
        } else {
            world().destroy(item);
        }
    } else if (item) {
        world().destroy(item);
    }
    // The item must leave the list before refill, which asks for as many items as there are free
    // places, and before the test for another round.
    converted(item);
    refill();
    if (TakedObjectsCount > 0 && !giverFull())
        startRoutine(CorConverting());
    else
        isConverting = false;
    conversionTutorial();
}

// Visits points 0, 1 and 2, each arrival starting the next leg; leg 3 has no point and ends the
// trip. A vanished piece or an unset point ends it the same way.
void Taker::carve(int leg, engine::Ref<engine::SceneObject> item) {
    engine::SceneObject* o = item.get();
    engine::SceneObject* point =
        leg <= 2 && size_t(leg) < woodAnimation.size() ? woodAnimation[size_t(leg)].get() : nullptr;
    if (o && point) {
        if (engine::TweenSystem* tweens = engine::TweenSystem::of(world())) {
            engine::Ref<Taker> self(this);
            tweens->move(o, point->position(), 2.0f)
                .setEase(engine::Ease::Linear)
                .setSpeedBased()
                .setLink(this)
                .onComplete([self, leg, item] {
                    Taker* t = self.get();
                    if (!t) return;
                    if (leg == 1)
                        if (engine::SceneObject* wood = item.get())
                            if (auto* carting = wood->getComponent<WoodCarting>())
                                carting->resetData();
                    t->carve(leg + 1, item);
                });
            return;
        }
        // Without a tween system the piece jumps through the points within this one call.
        o->setPosition(point->position());
        if (leg == 1)
            if (auto* carting = o->getComponent<WoodCarting>()) carting->resetData();
        carve(leg + 1, item);
        return;
    }
    // The last point reached (or nothing left to move): the trip is over.
    isStart = true;
    if (o) {
        engine::Ref<engine::SceneObject> ref(item);
        invoke(
            [ref] {
                if (engine::SceneObject* w = ref.get()) w->world().destroy(w);
            },
            0.1f);
    }
    converted(o);
    refill();
    // isConverting is still true here and is cleared only when no round follows, so update cannot
    // start a second chain in between.
    if (TakedObjectsCount > 0 && !giverFull()) startRoutine(CorConverting());
    if (TakedObjectsCount <= 0 || giverFull()) isConverting = false;
    conversionTutorial();
}

void Taker::converted(engine::SceneObject* item) {
    auto it =
        std::find_if(TakedObjects.begin(), TakedObjects.end(),
                     [item](const engine::Ref<engine::SceneObject>& r) { return r.get() == item; });
    // An item that is no longer found, such as one already destroyed, still costs one entry: the
    // last, which is where CorConverting picks its item.
    if (it != TakedObjects.end())
        TakedObjects.erase(it);
    else if (!TakedObjects.empty())
        TakedObjects.pop_back();
    countChanged();
    OnConverted.invoke();
    engine::traceEvent("converted", [&] { return nlohmann::json{{"taker", object()->path()}}; });
}

void Taker::refill() {
    // Asks for more only while the player stands in the zone, with the store arguments fixed to
    // false and null.
    if (!isPlayerStillEnter || TakedObjectsCount >= MaxTakerCount) return;
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    if (stack::PlayerCollectable* pc = stackOf(relay ? relay->triggeredObject.get() : nullptr))
        pc->Give(this, ReturnTargetTakerPosition(), MaxTakerCount - TakedObjectsCount, takerType,
                 TakerParent.get(), stackScale, false, nullptr);
}

void Taker::conversionTutorial() {
    const int32_t flag = tutorialFlag(world());
    if (flag != 0) return;
    createdCounter += 1;
    // isVisited1 limits the report to the first conversion made while the saved flag is 0.
    if (createdCounter > 0 && flag != 1 && !isVisited1) {
        isVisited1 = true;
        if (ui::TutorialLineManager* line = tutorialLine()) line->reportStep(object());
    }
}

// --- panel and tutorial --------------------------------------------------------------------------

void Taker::EnableCounterGUI() {
    CounterPanel::show(Canvas.get());
}

void Taker::DisableCounterGUI() {
    CounterPanel::hide(Canvas.get());
}

void Taker::showTutorialOff() {
    if (tutorialFlag(world()) == 1 || isVisited) return;
    isVisited = true;
    if (ui::TutorialLineManager* line = tutorialLine()) line->hideAt(object());
}

void Taker::tutorialDone() {
    if (ui::TutorialLineManager* line = tutorialLine()) line->doneTutorial();
}

}  // namespace stations
