/*
 * Runs a hired helper's round trip as a four-state loop: walk to the source, take gifts, walk to a
 * taker, give the items away. update() advances it once a frame, and state changes go through
 * enter(), which clears the walking flag and sets the timers or the stop the new state relies on.
 * Until Hire() is called only the animation and the agent's speed are kept up. The references in
 * items_ are the load itself, so their number decides when to leave and when to return. An item
 * given away first reserves a slot at the taker, and that slot must end in either an arrival or a
 * cancellation.
 */
#include "helpers/helper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/effects.h"
#include "engine/anim/animator.h"
#include "engine/content/library.h"
#include "engine/core/trace.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "frame/game_events.h"
#include "stack/player_collectable.h"
#include "stations/giver.h"
#include "stations/taker.h"

namespace helpers {

namespace {

// Height is left out, so a stand a little above or below the helper still counts as reached.
float flatDistance(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

template <class T>
bool live(const T* c) {
    return c && c->enabled() && c->object()->activeInHierarchy();
}

}  // namespace

// --- values --------------------------------------------------------------------------------------

int32_t Helper::currentCapacity() const {
    // step_ counts from 1 and 0 means no upgrade: step 2 reads steps[1]. A step's capacity
    // replaces the base value instead of adding to it.
    const int32_t own =
        step_ > 0 && size_t(step_) <= steps.size() ? steps[size_t(step_) - 1].capacity : capacity;
    // Only whole items count and a negative bonus counts as none: own 6, bonus 1.9 and pad 2 give
    // 6 + 1 + 2 = 9.
    const double bonus = effects::Effects::totalOf(effects::Effect::HelperCapacity);
    return own + int32_t(std::floor(std::max(bonus, 0.0))) + padCapacity_;
}

float Helper::currentSpeed() const {
    const float own =
        step_ > 0 && size_t(step_) <= steps.size() ? steps[size_t(step_) - 1].speed : speed;
    // The pad's share multiplies on top of the research factor: 2.4 m/s with factor 1 and a pad
    // share of 0.25 gives 3.0 m/s.
    return own * float(effects::Effects::factorOf(effects::Effect::HelperSpeed)) *
           (1.0f + padSpeed_);
}

// Sets the pad's effect instead of adding to it, so a caller passes the total each time. Negative
// values become 0.
void Helper::setPadEffect(int32_t extraCapacity, float extraSpeed) {
    padCapacity_ = std::max(extraCapacity, 0);
    padSpeed_ = std::max(extraSpeed, 0.0f);
    // Room is reserved for the largest step, not just the current one, so a later StepUp() needs
    // no new allocation for it. The research bonus is not in this figure; the vector simply grows
    // if the load goes beyond it.
    int32_t most = capacity;
    for (const HelperStep& s : steps) most = std::max(most, s.capacity);
    items_.reserve(size_t(std::max(most + padCapacity_, 0)));
    if (engine::NavMeshAgent* a = agent_.get()) a->speed = currentSpeed();
}

frame::ResourceType Helper::kind() const {
    // Without a source the answer is Type0, so callers that need a real giver must test `source`
    // themselves, as take() does.
    const stations::Giver* g = source.get();
    return g ? g->collectableType : frame::ResourceType::Type0;
}

// --- lifecycle -----------------------------------------------------------------------------------

void Helper::awake() {
    agent_.reset(getComponent<engine::NavMeshAgent>());
    // Hashed once here, so changing moveParameter after awake() has no effect on the animation.
    moveHash_ = engine::Animator::StringToHash(moveParameter);
    int32_t most = capacity;
    for (const HelperStep& s : steps) most = std::max(most, s.capacity);
    items_.reserve(size_t(std::max(most, 0)));
}

void Helper::start() {
    animator_.reset(getComponentInChildren<engine::Animator>());
    // Without this the first update() would measure a step from the origin to the helper's place
    // and show it as walking.
    lastPosition_ = object()->position();
    if (engine::NavMeshAgent* a = agent_.get()) a->speed = currentSpeed();
}

void Helper::Hire() {
    // A repeated call must not restart the loop: enter() would send a helper back to its source in
    // the middle of a delivery.
    if (hired_) return;
    hired_ = true;
    enter(State::ToSource);
    engine::traceEvent("hired", [&] { return nlohmann::json{{"helper", object()->path()}}; });
    if (!frame::GameEvents::signal().empty())
        frame::GameEvents::note({"hired", -1, 1, object()->path()});
}

void Helper::StepUp() {
    // Once the last step is reached, further calls change nothing and leave no trace.
    if (size_t(step_) >= steps.size()) return;
    ++step_;
    if (engine::NavMeshAgent* a = agent_.get()) a->speed = currentSpeed();
    engine::traceEvent("helper_step", [&] {
        return nlohmann::json{{"helper", object()->path()}, {"step", step_}};
    });
}

void Helper::onApplicationQuit() {
    // Helpers never hired are left out. The values follow the field order of HelperReport::Entry:
    // path, step, carried, delivered.
    if (!hired_) return;
    HelperReport::get().helpers.push_back({object()->path(), step_, carried(), delivered_});
}

HelperReport& HelperReport::get() {
    static HelperReport report;
    return report;
}

// --- the loop ------------------------------------------------------------------------------------

void Helper::enter(State s) {
    state_ = s;
    // Makes walkTo() ask the agent for a new destination instead of relying on the one from the
    // previous state.
    walking_ = false;
    const double now = world().time().time;
    switch (s) {
        // lastGain_ restarts on arrival so patience is measured at the source. With a patience of
        // 3 s and a 20 s round trip, the old time would send the helper off with its very first
        // item.
        case State::Taking:
            // The first gift comes a give step after arriving, as it does for the player.
            lastGain_ = now;
            nextStep_ = now + double(stations::Giver::kGiveStepSeconds);
            break;
        case State::ToTaker:
            // May come out as -1 when no taker of the kind is live; update() tests for that before
            // it uses the index.
            stop_ = pickStop();
            break;
        case State::Giving:
            nextStep_ = now + double(kGiveStepSeconds);
            break;
        case State::ToSource:
            break;
    }
}

void Helper::update() {
    const float dt = world().time().deltaTime;
    const engine::Vec3 here = object()->position();
    // Measured from the real change of position, so a helper that is held up does not play a full
    // walk.
    const float moved = flatDistance(here, lastPosition_);
    lastPosition_ = here;
    const float pace = currentSpeed();
    // The helpers' speed research can change while it walks.
    if (engine::NavMeshAgent* a = agent_.get(); a && a->speed != pace) a->speed = pace;
    // A dt of 0 gives 0 instead of a division by zero. At 2.4 m/s and dt 0.05 a full stride is
    // 0.12 m, so 0.06 m moved gives 0.5; the cap of 1 absorbs jumps.
    animate(dt > 0.0f && pace > 0.0f ? std::min(moved / (dt * pace), 1.0f) : 0.0f, dt);
    if (!hired_) return;
    const double now = world().time().time;
    switch (state_) {
        case State::ToSource:
            if (walkTo(sourceStand.get(), dt)) enter(State::Taking);
            break;
        case State::Taking:
            take(now);
            break;
        case State::ToTaker: {
            // Only a missing or inactive taker loses its place as the stop. One that fills up on
            // the way is kept, and give() waits beside it.
            const bool usable = stop_ >= 0 && size_t(stop_) < destinations.size() &&
                                live(destinations[size_t(stop_)].taker.get());
            if (!usable) stop_ = pickStop();
            if (stop_ < 0) {
                enter(State::ToSource);  // nowhere takes its load now: wait at the source
                break;
            }
            if (walkTo(destinations[size_t(stop_)].stand.get(), dt)) enter(State::Giving);
            break;
        }
        case State::Giving:
            give(now);
            break;
    }
}

bool Helper::walkTo(const engine::SceneObject* stand, float dt) {
    // No stand set means there is nowhere to walk, so the helper works from where it is.
    if (!stand) return true;
    const engine::Vec3 goal = stand->position();
    engine::SceneObject* self = object();
    const engine::Vec3 here = self->position();
    engine::NavMeshAgent* a = agent_.get();
    if (a && a->enabled() && a->isOnNavMesh()) {
        if (flatDistance(here, goal) <= arriveDistance) {
            if (a->hasPath()) a->resetPath();
            return true;
        }
        if (!walking_) {
            // Keeps the agent's answer: if the destination is refused, walking_ stays false and
            // the next frame asks again.
            walking_ = a->setDestination(goal);
            return false;
        }
        // There: within reach of the point of the mesh nearest the stand.
        if (!a->pathPending() && flatDistance(here, a->destination()) <= arriveDistance) {
            a->resetPath();
            return true;
        }
        if (!a->pathPending() && !a->hasPath()) walking_ = false;  // plan again next frame
        return false;
    }
    // No navigation mesh under it: straight there.
    engine::Vec3 d{goal.x - here.x, 0.0f, goal.z - here.z};
    const float length = d.length();
    const float reach = currentSpeed() * dt;
    // The last step lands exactly on the goal instead of overshooting it. This also catches a
    // length of 0, which the division below could not handle. The helper's own height is kept.
    if (length <= reach) {
        self->setPosition({goal.x, here.y, goal.z});
        return true;
    }
    d = d * (1.0f / length);
    self->setPosition(here + d * reach);
    self->setRotation(engine::Quat::lookRotation(d));
    return false;
}

bool Helper::stepDue(double now, float step) {
    // Paced from the last step, not from the frame that ran it, so frames do not stretch it.
    if (now + 1e-4 < nextStep_) return false;
    // With a step of 0.1 due at 5.00, a frame at 5.03 sets the next one to 5.10, not 5.13. After a
    // long wait, due at 5.00 but asked at 7.00, the next is 7.10, so the missed steps are not made
    // up in a burst.
    if (now - nextStep_ > double(step)) nextStep_ = now;  // after a wait: from now on
    nextStep_ += double(step);
    return true;
}

void Helper::take(double now) {
    if (!stepDue(now, stations::Giver::kGiveStepSeconds)) return;
    stations::Giver* g = source.get();
    // Nowhere to deliver yet (a machine not bought): the gifts stay for the player.
    const bool deliverable = pickStop() >= 0;
    // HandOverGift() comes last because it really takes a gift from the giver; every reason not to
    // take one must be ruled out before it. It also fills `from`, where the item's flight starts.
    if (live(g) && deliverable && carried() < currentCapacity()) {
        engine::Vec3 from{};
        if (g->HandOverGift(from)) {
            addItem(from);
            lastGain_ = now;
            engine::traceEvent("helper_take", [&] {
                return nlohmann::json{{"helper", object()->path()},
                                      {"giver", g->object()->path()},
                                      {"count", carried()}};
            });
        }
    }
    // Patience applies only to a part load; with nothing on its back the helper stays at the
    // source.
    if (carried() == 0) return;
    const bool full = carried() >= currentCapacity();
    // With capacity 6 the sixth item sends it off in the same step, while 2 items leave once
    // `patience` seconds pass without another. Neither happens while no taker of the kind is live.
    if ((full || now - lastGain_ >= double(patience)) && deliverable) enter(State::ToTaker);
}

void Helper::give(double now) {
    stations::Taker* t = stop_ >= 0 && size_t(stop_) < destinations.size()
                             ? destinations[size_t(stop_)].taker.get()
                             : nullptr;
    // The tests for an empty back and a lost taker come before the pacing, so the helper leaves at
    // once instead of waiting for the next step.
    if (carried() == 0) {
        enter(State::ToSource);
        return;
    }
    if (!live(t)) {
        enter(State::ToTaker);
        return;
    }
    if (!stepDue(now, kGiveStepSeconds)) return;
    // A full taker: wait beside it until it has room again.
    if (roomAt(*t) > 0) sendItem(*t);
    if (carried() == 0) enter(State::ToSource);
}

// If stop 0 is full and stop 1 has room, the result is 1; if both are full it is 0, and the helper
// waits there. A null or inactive taker, or one of another kind, is never returned.
int Helper::pickStop() const {
    const int wanted = frame::kindIndex(kind());
    int first = -1;
    for (size_t i = 0; i < destinations.size(); ++i) {
        const stations::Taker* t = destinations[i].taker.get();
        if (!live(t) || frame::kindIndex(t->takerType) != wanted) continue;
        if (roomAt(*t) > 0) return int(i);
        if (first < 0) first = int(i);
    }
    return first;
}

int32_t Helper::roomAt(const stations::Taker& t) const {
    // Counts what anyone has on its way in (the player's items as well as its own).
    return t.FreeRoom();
}

// --- the items on its back -----------------------------------------------------------------------

void Helper::addItem(engine::Vec3 from) {
    engine::SceneObject* parent = StackParent.get();
    const frame::GameObjectVariable* v = ResourcePrefabs[size_t(frame::kindIndex(kind()))];
    const engine::Template* prefab = v ? v->Value.prefab : nullptr;
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!parent || !prefab || !library) return;
    engine::SceneObject* item =
        library->instantiate(world(), *prefab, from, engine::Quat::identity(), parent);
    if (!item) return;
    items_.emplace_back(item);
    // The same columns of ten as the player's stack.
    const engine::Vec3 slot =
        stack::PlayerCollectable::StackSlot(int32_t(parent->childCount()) - 1);
    const float flight = collectMoveDuration ? collectMoveDuration->Value : 0.0f;
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(world()))
        tweens->localMove(item, slot, flight).onComplete([item] {
            item->setLocalRotation(engine::Quat::identity());
        });
    else
        item->setLocalPosition(slot);
}

void Helper::sendItem(stations::Taker& t) {
    // The slot is reserved before the item leaves, as for the player's hand-over.
    if (!t.ReserveSlot()) return;
    engine::SceneObject* item = nullptr;
    // Items leave from the top, last in first out. References whose object no longer exists are
    // dropped on the way until a real one turns up.
    while (!items_.empty() && !item) {
        item = items_.back().get();
        items_.pop_back();
    }
    if (!item) {
        t.CancelReservation();
        return;
    }
    const bool store = t.isCollectionDone;
    // The two targets are in different spaces: the store's is local to its parent and flown with
    // localMove, the other is a world position flown with move.
    const engine::Vec3 target =
        store ? t.ReturnTargetStakeTakerPosition() : t.ReturnTargetTakerPosition();
    engine::SceneObject* parent = store ? t.finalContainerStakeParent.get() : t.TakerParent.get();
    engine::SceneObject* flying = item;
    if (store) {
        // A store takes finished objects: one flies in place of the item.
        const engine::Vec3 from = item->position();
        world().destroy(item);
        flying = nullptr;
        engine::ContentLibrary* library = engine::ContentLibrary::current();
        if (t.setFinalObjects && library)
            flying = library->instantiate(world(), *t.setFinalObjects, from,
                                          engine::Quat::identity(), StackParent.get());
    }
    engine::traceEvent("helper_give", [&] {
        return nlohmann::json{
            {"helper", object()->path()}, {"taker", t.object()->path()}, {"count", carried()}};
    });
    if (!flying) {
        t.CancelReservation();
        return;
    }
    flying->setParent(parent, true);
    if (store) flying->setLocalScale(t.stackScale);
    flying->setLocalRotation(engine::Quat::identity());
    // The flight can outlast the helper or the taker, so the landing goes through references and
    // tests both. An item whose taker has gone is destroyed, and delivered_ rises on landing, not
    // on departure.
    engine::Ref<Helper> self(this);
    engine::Ref<stations::Taker> to(&t);
    auto land = [self, to, flying] {
        if (Helper* h = self.get()) ++h->delivered_;
        if (stations::Taker* taker = to.get())
            taker->ReceiveReserved(flying);
        else
            flying->world().destroy(flying);
    };
    const float flight = collectMoveDuration ? collectMoveDuration->Value : 0.0f;
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    // Without a tween system the item lands immediately, so the reservation is still settled.
    if (!tweens)
        land();
    else if (store)
        tweens->localMove(flying, target, flight).onComplete(land);
    else
        tweens->move(flying, target, flight).onComplete(land);
}

void Helper::animate(float amount, float dt) {
    if (engine::Animator* a = animator_.get()) a->setFloat(moveHash_, amount, 0.1f, dt);
}

}  // namespace helpers
