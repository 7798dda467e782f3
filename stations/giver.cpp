/*
 * Makes gifts one at a time, keeps the shown ones in GiftList and gives them up to a player or
 * another carrier. Each generation routine waits, places one gift, and either starts the next step
 * or sets generationCompleted; releaseLastGift reads that flag to decide whether a new chain is
 * needed. A gift that leaves passes through handedOver_ into spares_ in lateUpdate, and makeGift
 * takes from spares_ before it instantiates. start has to run before generation, because it
 * chooses the template and, for grid and spot givers, the capacity and positions.
 */
#include "stations/giver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_ticks.h"
#include "stack/player_collectable.h"
#include "stations/counter_panel.h"
#include "stations/station_support.h"
#include "stations/trigger_zones.h"
#include "ui/tutorial_line_manager.h"

namespace stations {

namespace {
// An unset variable reads as 0, so a giver without a GenerationSpeed waits zero seconds rather
// than following a null pointer.
int32_t valueOf(const frame::IntVariable* v) {
    return v ? v->Value : 0;
}
float valueOf(const frame::FloatVariable* v) {
    return v ? v->Value : 0.0f;
}
// An all-zero localScale means "keep the template's scale"; one component other than zero is
// enough for the whole vector to be applied.
bool isZero(engine::Vec3 v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
}  // namespace

// isTrainWood counts only together with Type1. A kind not listed gives None, for which
// GiftGenerate starts nothing and HandOverGift returns false.
Giver::Mode Giver::mode() const {
    switch (giverType) {
        case frame::ResourceType::Type1:
            return isTrainWood ? Mode::TrainWood : Mode::Grid;
        case frame::ResourceType::Type2:
        case frame::ResourceType::woodWithoutBark:
        case frame::ResourceType::Plank:
            return Mode::Spot;
        case frame::ResourceType::Type3:
            return Mode::FiveCount;
        default:
            return Mode::None;
    }
}

// The index comes from collectableType, not from giverType. Values 0 and 2 to 6 pick their own
// entry and everything else falls back to entry 1, so 9 or -1 still reads inside the array.
const engine::Template* Giver::ReturnGiverPrefab() const {
    const auto v = static_cast<int32_t>(collectableType);
    const int32_t k = (v == 0 || (v >= 2 && v <= 6)) ? v : 1;
    if (!giverPrefabs) return nullptr;
    const frame::GameObjectVariable* var = giverPrefabs->Prefabs[size_t(k)];
    return var ? var->Value.prefab : nullptr;
}

// Capacity is the number of authored spots or the product of the grid counts; a train giver keeps
// the MaxGiftCount it was set up with.
void Giver::start() {
    GiftPrefab = ReturnGiverPrefab();
    ObjectTrigger.reset(getComponent<stations::ObjectTrigger>());
    switch (mode()) {
        case Mode::Spot:
        case Mode::FiveCount:
            MaxGiftCount = int32_t(SpesificPositionsList.size());
            if (mode() == Mode::FiveCount) DisableCounterGUI();
            break;
        case Mode::Grid:
            MaxGiftCount = zCount * xCount * yCount;
            // The clamp matters because a negative product cast to size_t would ask for a huge
            // reservation; the loop below then simply runs zero times.
            posList.reserve(size_t(std::max(MaxGiftCount, 0)));
            // Each result must be in posList before the next call, since ReturnGiftPosition2 steps
            // along the row only when the list is no longer empty.
            for (int32_t i = 0; i < MaxGiftCount; ++i) posList.push_back(ReturnGiftPosition2());
            break;
        default:
            break;
    }
    GiftList.reserve(size_t(std::max(MaxGiftCount, 0)));
}

// Walks the grid by keeping its place in CurrentXPos and _y between calls. With xCount 3, offset x
// 2 and y 0.5, and both fields at 0, the first four calls give (0, 0), (2, 0), (4, 0) and (0,
// 0.5), all with z at solidZ.
engine::Vec3 Giver::ReturnGiftPosition2() {
    const engine::Vec3 offset = Offset ? Offset->Value : engine::Vec3{};
    if (!posList.empty()) CurrentXPos += 1;
    float x = 0.0f;
    if (CurrentXPos < xCount) {
        x = offset.x * float(CurrentXPos);
    } else {
        CurrentXPos = 0;
        x = 0.0f;
        _y += offset.y;
    }
    return {x, _y, solidZ};
}

// --- generation ----------------------------------------------------------------------------------

void Giver::GiftGenerate() {
    // Starts a single step of the mode's chain. The grid and train routines come back here for
    // their next gift, while the spot routine restarts itself.
    switch (mode()) {
        case Mode::Grid:
            startRoutine(DelayedGiftGenerate());
            break;
        case Mode::TrainWood:
            startRoutine(WoodGenerateOnTrain());
            break;
        case Mode::Spot:
        case Mode::FiveCount:
            startRoutine(DelayedGiftGenerateOnSpesificPositions());
            break;
        case Mode::None:
            break;
    }
}

engine::SceneObject* Giver::makeGift(const engine::Template* tmpl, engine::SceneObject* parent,
                                     engine::Vec3 worldPosition) {
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!tmpl || !library) return nullptr;
    // A spare is placed as a new copy would be: under the parent, at the point, with the
    // template's own scale, and switched on (awoken the first time) once placed.
    for (size_t i = spares_.size(); i-- > 0;) {
        if (spares_[i].prefab != tmpl) continue;
        const SpareGift spare = spares_[i];
        // Erasing entry i moves only the entries behind it, which the downward loop has already
        // passed, so going on after a dead spare skips nothing. The entry was copied first because
        // the erase would invalidate a reference to it.
        spares_.erase(spares_.begin() + ptrdiff_t(i));
        engine::SceneObject* gift = spare.object.get();
        if (!gift) continue;  // destroyed meanwhile (a scene object's owner may destroy it)
        gift->setParent(parent, false);
        gift->setPositionAndRotation(worldPosition, engine::Quat{});
        // The spot routine may have put the authored localScale on this gift in its last use, so
        // the template's scale is restored here.
        gift->setLocalScale(spareScale_ ? *spareScale_ : engine::Vec3{1, 1, 1});
        gift->setActive(true);
        return gift;
    }
    engine::SceneObject* gift =
        library->instantiate(world(), *tmpl, worldPosition, engine::Quat{}, parent);
    // Read before the caller applies localScale, so spareScale_ holds the template's own scale.
    if (gift && tmpl == giftPrefab()) spareScale_ = gift->localScale();
    return gift;
}

// Has to name the same template the generation routines pass to makeGift; otherwise the spares
// would never match and each gift would be instantiated.
const engine::Template* Giver::giftPrefab() const {
    return mode() == Mode::TrainWood ? trainWoodPref : GiftPrefab;
}

void Giver::makeSpare() {
    const engine::Template* tmpl = giftPrefab();
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!tmpl || !library) return;
    // Handed-over gifts count too, because lateUpdate turns them into spares. With MaxGiftCount 6,
    // four gifts shown and one handed over, one spare is made and the next call stops at 6.
    if (spares_.size() + GiftList.size() + handedOver_.size() >= size_t(std::max(MaxGiftCount, 0)))
        return;
    if (engine::SceneObject* spare = library->instantiate(world(), *tmpl, spareHolder())) {
        spareScale_ = spare->localScale();
        spares_.push_back({engine::Ref<engine::SceneObject>(spare), tmpl});
    }
}

// The holder is switched off before anything is put under it, so a spare created there stays
// inactive until makeGift moves it out and activates it. A holder that has been destroyed is made
// again.
engine::SceneObject* Giver::spareHolder() {
    engine::SceneObject* holder = spareHolder_.get();
    if (!holder) {
        holder = world().createObject("Spare gifts", object());
        holder->setActive(false);
        spareHolder_.reset(holder);
    }
    return holder;
}

namespace {
/// Every reference to the object, its components and what is under it reads as null, as after
/// their deletion.
void renewSubtree(engine::SceneObject* o) {
    o->renewIdentity();
    for (const auto& c : o->components()) c->renewIdentity();
    for (engine::SceneObject* child : o->children()) renewSubtree(child);
}
}  // namespace

// Callers take the gift out of GiftList first; this only queues it. The current template is stored
// with it so that makeGift can match the spare later.
void Giver::handOverGift(engine::SceneObject* gift) {
    handedOver_.push_back({engine::Ref<engine::SceneObject>(gift), giftPrefab()});
}

void Giver::lateUpdate() {
    // A handed-over gift lives to the end of its frame as a destroyed one did (its tweens run
    // this frame and end the next), then waits, switched off, to be made again.
    for (SpareGift& done : handedOver_) {
        engine::SceneObject* gift = done.object.get();
        if (!gift) continue;
        if (!done.prefab || !spareScale_) {
            world().destroy(gift);  // not one of this giver's copies
            continue;
        }
        gift->setActive(false);
        gift->setParent(spareHolder(), false);
        // The identities are renewed before the new Ref is taken on the next line. In the other
        // order that Ref would read as null too, and makeGift would throw the spare away.
        renewSubtree(gift);
        spares_.push_back({engine::Ref<engine::SceneObject>(gift), done.prefab});
    }
    handedOver_.clear();
}

// CurrentGiftCount follows the list's size and falls again when gifts leave, whereas giftsMade_
// only grows.
void Giver::addGift(engine::SceneObject* gift) {
    GiftList.push_back(engine::Ref<engine::SceneObject>(gift));
    CurrentGiftCount = int32_t(GiftList.size());
    ++giftsMade_;
}

// The flag is set even when the giver is not full, so a later release can start a fresh chain
// instead of waiting for one that has stopped.
void Giver::endChain() {
    if (mode() != Mode::Grid) counter = 0;
    generationCompleted = true;
}

engine::Routine Giver::DelayedGiftGenerate() {
    co_await engine::WaitSeconds{valueOf(GenerationSpeed)};
    // Read after the wait, as gifts may have come or gone meanwhile. Gifts leave a grid from the
    // back, so the list's size is the first free position: with three gifts standing, the next
    // goes to posList[3].
    const size_t n = GiftList.size();
    // Two chains may run at once: a step with no position left ends as a full giver does.
    if (n >= posList.size()) {
        endChain();
        co_return;
    }
    engine::SceneObject* parent = GiftParent.get();
    engine::SceneObject* gift =
        makeGift(GiftPrefab, parent, parent ? parent->transformPoint(posList[n]) : posList[n]);
    if (!gift) {
        endChain();
        co_return;
    }
    gift->setLocalPosition(posList[n]);
    addGift(gift);
    engine::traceEvent("gift", [&] {
        return nlohmann::json{{"giver", object()->path()}, {"count", GiftList.size()}};
    });
    if (CurrentGiftCount < MaxGiftCount)
        GiftGenerate();
    else
        generationCompleted = true;
}

// Fills the first row, then the second, with counter as the index inside the row. For MaxGiftCount
// 10, gifts 0 to 4 take entries 0 to 4 of the first row; at five gifts counter equals half, goes
// back to 0, and the second row is filled the same way.
engine::Routine Giver::WoodGenerateOnTrain() {
    co_await engine::WaitSeconds{0.01f};
    const double half = double(MaxGiftCount) * 0.5;
    const std::vector<engine::Vec3>* row = &pos_List_TrainWood_1;
    if (!(half > double(GiftList.size()))) {
        if (double(counter) == half) counter = 0;
        row = &pos_List_TrainWood_2;
    }
    // The rows are authored separately from MaxGiftCount, so a row shorter than half the capacity
    // ends the chain here instead of reading past its end.
    if (counter < 0 || size_t(counter) >= row->size()) {
        endChain();
        co_return;
    }
    const engine::Vec3 p = (*row)[size_t(counter)];
    counter += 1;
    engine::SceneObject* parent = trainWoodPrefParent.get();
    engine::SceneObject* gift =
        makeGift(trainWoodPref, parent, parent ? parent->transformPoint(p) : p);
    if (!gift) {
        endChain();
        co_return;
    }
    gift->setLocalPosition(p);
    addGift(gift);
    engine::traceEvent("gift", [&] {
        return nlohmann::json{{"giver", object()->path()}, {"count", GiftList.size()}};
    });
    if (CurrentGiftCount < MaxGiftCount) {
        GiftGenerate();
    } else {
        counter = 0;
        generationCompleted = true;
    }
}

engine::Routine Giver::DelayedGiftGenerateOnSpesificPositions() {
    const bool five = mode() == Mode::FiveCount;
    // A full spot giver leaves before the wait and without touching generationCompleted. The
    // five-count giver goes on regardless, since its gifts do not stay.
    if (CurrentGiftCount >= MaxGiftCount && !five) co_return;
    co_await engine::WaitSeconds{0.1f};
    const size_t n = GiftList.size();
    // Five-count gifts all appear at the first spot, because each is passed on in the same step.
    // Other gifts use the list's size as the next free spot.
    const size_t spot = five ? 0 : n;
    engine::SceneObject* target =
        spot < SpesificPositionsList.size() ? SpesificPositionsList[spot].get() : nullptr;
    if (!target) {
        endChain();
        co_return;
    }
    engine::SceneObject* gift = nullptr;
    if (five || !withAnimation) {
        gift = makeGift(GiftPrefab, GiftParent.get(), target->position());
        if (gift && !isZero(localScale)) {
            gift->setLocalScale(localScale);
            engine::log::info(five ? "...Scale Type3..." : "...Scale withAnimationElse...");
        }
    } else {
        engine::SceneObject* from = AnimateParent.get();
        // Without an AnimateParent the gift starts on its target, so the half-second move covers
        // no distance.
        gift = makeGift(GiftPrefab, GiftParent.get(), from ? from->position() : target->position());
        if (gift) {
            gift->setLocalEulerAngles(generatedWoodRotationValue);
            if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
                tweens->move(gift, target->position(), 0.5f);
            else
                gift->setPosition(target->position());
            if (!isZero(localScale)) gift->setLocalScale(localScale);
        }
    }
    if (!gift) {
        endChain();
        co_return;
    }
    _newGift.reset(gift);
    addGift(gift);
    // The gift leaves the list at once, so the size tested below no longer includes it. This mode
    // does not chain itself: the timer in update asks for the next gift.
    if (five) CollectGiftWithWait();
    engine::traceEvent("gift", [&] {
        return nlohmann::json{{"giver", object()->path()}, {"count", GiftList.size()}};
    });
    // With isGeneratingWithResource the chain ends after every gift, so each further one needs its
    // own GiftGenerate call.
    if (int32_t(GiftList.size()) >= MaxGiftCount || isGeneratingWithResource) {
        counter = 0;
        generationCompleted = true;
    } else if (!five) {
        startRoutine(DelayedGiftGenerateOnSpesificPositions());
    }
}

// --- hand-over -----------------------------------------------------------------------------------

void Giver::SetCurrentPlayer() {
    // Must run before a give step, which does nothing without CurrentPlayer. The capacity is
    // copied, so a later change to it is not seen until this runs again.
    stations::ObjectTrigger* relay = ObjectTrigger.get();
    if (!relay) return;
    CurrentPlayer = relay->triggeredObject;
    if (stack::PlayerCollectable* pc = stackOf(CurrentPlayer.get()))
        playerMaxCapasity = pc->Capacity();
}

void Giver::GiveGift() {
    if (mode() == Mode::FiveCount) {
        EnableCounterGUI();
        // With a count of 5 or more the panel still opens, but the timer is not started.
        if (valueOf(giver3VariableOfPlayer) <= 4) startGiving = true;
        return;
    }
    if (!GiftList.empty()) startRoutine(DelayedGiveGift());
}

// Hands over at most one gift per call, so a steady flow needs GiveGift to be called repeatedly.
engine::Routine Giver::DelayedGiveGift() {
    co_await engine::WaitSeconds{0.25f};
    stack::PlayerCollectable* pc = stackOf(CurrentPlayer.get());
    // Tested after the wait, because in that quarter second the last gift may have gone to another
    // carrier.
    if (!isTrainReached || GiftList.empty() || !pc) co_return;
    // Two limits apply: what this giver has handed out during the visit and what the stack holds
    // in total. A player who arrives with a full back is refused even though the visit's count is
    // 0.
    if (playerCollectionCounter >= playerMaxCapasity ||
        pc->TotalCollectedCount >= playerMaxCapasity) {
        pc->RefuseFull();  // a gift is there but the back is full: the player is told
        co_return;
    }
    engine::SceneObject* gift = GiftList.back().get();
    pc->Collect(gift ? gift->position() : object()->position(), collectableType);
    playerCollectionCounter += 1;
    releaseLastGift();
    if (playerCollectionCounter == playerMaxCapasity) StopGivingGift();
}

// GiftList must not be empty, since back() and pop_back() are undefined on an empty vector; both
// callers check first.
void Giver::releaseLastGift() {
    engine::SceneObject* gift = GiftList.back().get();
    GiftList.pop_back();
    if (gift) handOverGift(gift);
    CurrentGiftCount = int32_t(GiftList.size());
    if (generationCompleted) {
        // Cleared before the new chain starts, so a second gift taken while that chain waits does
        // not start another. A chain still running fills the gap by itself.
        generationCompleted = false;
        if (!isGeneratingWithResource && !isTrainWood) GiftGenerate();
    }
    // Fired after the list and the count are updated, so handlers see the giver without the gift.
    OnCollectedResource.invoke();
    if (isTrainWood && GiftList.empty())
        if (engine::Animator* anim = trainMoveAnim.get()) anim->reset();
}

// Unlike DelayedGiveGift this acts at once and checks no carrier's capacity. `from` is written
// only on success, and an entry whose object is gone yields the giver's own position.
bool Giver::HandOverGift(engine::Vec3& from) {
    if (mode() == Mode::FiveCount || mode() == Mode::None) return false;
    if (!isTrainReached || GiftList.empty()) return false;
    engine::SceneObject* gift = GiftList.back().get();
    from = gift ? gift->position() : object()->position();
    releaseLastGift();
    return true;
}

// Takes the gift from the front and, unlike releaseLastGift, neither restarts generation nor fires
// OnCollectedResource. The gift leaves even when the current player has no stack.
void Giver::CollectGiftWithWait() {
    if (GiftList.empty()) return;
    engine::SceneObject* gift = GiftList.front().get();
    if (stack::PlayerCollectable* pc = stackOf(CurrentPlayer.get()))
        pc->Collect(gift ? gift->position() : object()->position(), collectableType);
    GiftList.erase(GiftList.begin());
    if (gift) handOverGift(gift);
    CurrentGiftCount = int32_t(GiftList.size());
}

void Giver::StopGivingGift() {
    startGiving = false;
    playerCollectionCounter = 0;
}

// The timer goes back to zero, so a partly filled ring does not carry over to the next visit.
void Giver::OnExit() {
    if (mode() == Mode::FiveCount) DisableCounterGUI();
    playerCollectionCounter = 0;
    startGiving = false;
    currentGenerationTime = 0.0f;
}

// --- five-count timer, panel, tutorial -----------------------------------------------------------

void Giver::update() {
    // Comes before the type check so that every mode builds up spares, one per update at most.
    makeSpare();
    if (giverType != frame::ResourceType::Type3 || !startGiving) return;
    // The timer steps by 0.01 every 1/60 game second, however the frames fall.
    const int64_t steps = frame::ticksThisFrame(world().time());
    // startGiving is tested on each step because a step can clear it; the remaining ticks of a
    // long frame are then dropped.
    for (int64_t i = 0; i < steps && startGiving; ++i) {
        currentGenerationTime += kFiveCountStep;
        if (engine::ui::ProgressRing* ring = hb.get()) ring->setFill(currentGenerationTime);
        // A GenerationSpeed of 0.5 takes about 50 steps of 0.01, which is some 0.83 of a game
        // second, not half a second.
        if (currentGenerationTime >= valueOf(GenerationSpeed)) {
            // Read before this round's gift arrives, as its routine still waits 0.1 s;
            // OnPlayerResourceDataChanged sets the label again for a new amount.
            const int32_t value = valueOf(giver3VariableOfPlayer);
            engine::log::info("giver3VariableOfPlayer: " + std::to_string(value));
            setCountText(value);
            if (value == 5) startGiving = false;
            currentGenerationTime = 0.0f;
            GiftGenerate();
        }
    }
}

void Giver::setCountText(int32_t value) {
    engine::ui::Text* label = countText.get();
    if (!label) return;
    // Large enough for the longest value: "-2147483648/5" is 13 characters and a terminator.
    char buffer[24];
    const int len = std::snprintf(buffer, sizeof buffer, "%d/5", value);
    label->setText(std::string_view(buffer, size_t(len > 0 ? len : 0)));
}

void Giver::OnPlayerResourceDataChanged(int32_t _amount) {
    if (mode() == Mode::FiveCount) setCountText(_amount);
}

void Giver::EnableCounterGUI() {
    CounterPanel::show(Canvas.get());
}

void Giver::DisableCounterGUI() {
    CounterPanel::hide(Canvas.get());
}

void Giver::showTutorial() {
    if (tutorialFlag(world()) == 1 || isVisited) return;
    // The step is done once the player has a load: the stack is full, or a machine's output has
    // handed over all it had.
    stack::PlayerCollectable* pc = stackOf(CurrentPlayer.get());
    const bool full = pc && pc->TotalCollectedCount >= pc->Capacity();
    const bool handedAll =
        isGeneratingWithResource && GiftList.empty() && pc && pc->TotalCollectedCount > 0;
    if (!full && !handedAll) return;
    // Set before the line manager is looked up, so the step is tried once even when there is no
    // manager.
    isVisited = true;
    if (ui::TutorialLineManager* line = tutorialLine()) line->reportStep(object());
}

}  // namespace stations
