/*
 * Picks the next place the player should walk to and works out the way there. rescan() lists the
 * stations, trees, doors, trashes, posts and purchase points of the scene; refresh() hashes their
 * state and, when that or the time calls for it, has the steps tried in order of priority until
 * one writes plan_ through go(). The recursive obtain() is the core: it turns the wish for a kind
 * into the next move, down through machines, piles, trees and the market. The steps share state
 * and so need an order: refresh() sets stack_, then replanSteps() sets me_ and needs_ before it
 * asks the others. routeTo() stands apart from this and bends a path around the pads the walker is
 * not heading for.
 */
#include "guide/guide_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "areas/locked_area.h"
#include "engine/nav/navigation_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text_table.h"
#include "frame/resource_type.h"
#include "frame/variables.h"
#include "goals/goal_tracker.h"
#include "helpers/helper.h"
#include "helpers/helper_post.h"
#include "idle/arcade_manager.h"
#include "levels/game_manager.h"
#include "pads/upgrade_pad.h"
#include "player/tree_health.h"
#include "stack/player_collectable.h"
#include "stack/trash_controller.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"

namespace guide {

namespace {

using engine::SceneObject;
using engine::Vec3;

// Height is left out, so a station whose position sits above or below the ground does not count as
// farther: (0, 5, 0) and (3, 0, 4) are 5 apart.
float flatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

/// The zone a station is used through: its relay's object, else its own.
template <class Station>
Vec3 zoneOf(const Station* s) {
    if (auto* relay = s->ObjectTrigger.get()) return relay->object()->position();
    return s->object()->position();
}

// Null gives false, so callers pass ref.get() straight in.
template <class T>
bool live(const T* c) {
    return c && c->enabled() && c->object()->activeInHierarchy();
}

// Depth first, a parent before its children, with at most one component taken per object. Nothing
// is filtered by state here: the lists also hold what is switched off, and the users test live()
// at each use, so a machine that comes alive later needs no new scan.
template <class T>
void gather(SceneObject* o, std::vector<engine::Ref<T>>& out) {
    if (T* c = o->getComponent<T>()) out.emplace_back(c);
    for (SceneObject* child : o->children()) gather(child, out);
}

// The kinds a purchase brings with it, read from the givers below its object. A kind may appear
// twice; the list is just searched for the best rank, so that does no harm.
void giverKinds(SceneObject* o, std::vector<int>& out) {
    if (auto* g = o->getComponent<stations::Giver>())
        out.push_back(frame::kindIndex(g->collectableType));
    for (SceneObject* child : o->children()) giverKinds(child, out);
}

// A taker that hands nothing on: it has no giver and is not flagged as both. The rest are treated
// as machines.
bool isStore(const stations::Taker* t) {
    return !t->giver && !t->isTakerAndGiver;
}

// Xor, then multiply, so the same values in another order give another hash. The overflow is
// intended: unsigned arithmetic wraps.
uint64_t mix(uint64_t h, int64_t v) {
    h ^= uint64_t(v);
    return h * 1099511628211ull;
}

// A pad wins over a gate when a point lies under both; pointWhy() tests in the same order, so the
// place and its reason agree.
Place pointPlace(bool pad, bool gate) {
    return pad ? Place::Pad : gate ? Place::Gate : Place::Purchase;
}

const char* pointWhy(bool pad, bool gate) {
    return pad ? "upgrade at a pad" : gate ? "open an area" : "pay for a machine";
}

}  // namespace

namespace {
// The hint line's labels (the text table gives them in the player's language).
const engine::ui::CodeText kToTree{"去砍树", "guide/guide_planner"};
const engine::ui::CodeText kToPile{"去木堆", "guide/guide_planner"};
const engine::ui::CodeText kToOutput{"去取货", "guide/guide_planner"};
const engine::ui::CodeText kToDebarker{"去剥皮机", "guide/guide_planner"};
const engine::ui::CodeText kToSawmill{"去锯木厂", "guide/guide_planner"};
const engine::ui::CodeText kToMachine{"去机器", "guide/guide_planner"};
const engine::ui::CodeText kToStore{"去船坞", "guide/guide_planner"};
const engine::ui::CodeText kToPurchase{"去购买点", "guide/guide_planner"};
const engine::ui::CodeText kToMarket{"去市场", "guide/guide_planner"};
const engine::ui::CodeText kToTrash{"去垃圾桶", "guide/guide_planner"};
const engine::ui::CodeText kToPad{"去升级台", "guide/guide_planner"};
const engine::ui::CodeText kToGate{"去解锁区域", "guide/guide_planner"};
}  // namespace

// Returns the text's key, and "" rather than null for no place. The kind matters for machines
// alone and must be what the machine makes, not what it takes; callers that plan a machine pass
// its output for this reason. With no default branch, a compiler can warn when a new Place is not
// handled.
const char* placeLabel(Place place, int kind) {
    switch (place) {
        case Place::Tree:
            return kToTree.key();
        case Place::Pile:
            return kToPile.key();
        case Place::Output:
            return kToOutput.key();
        case Place::Machine:
            if (kind == frame::kindIndex(frame::ResourceType::woodWithoutBark))
                return kToDebarker.key();
            if (kind == frame::kindIndex(frame::ResourceType::Plank)) return kToSawmill.key();
            return kToMachine.key();
        case Place::Store:
            return kToStore.key();
        case Place::Purchase:
            return kToPurchase.key();
        case Place::Market:
            return kToMarket.key();
        case Place::Trash:
            return kToTrash.key();
        case Place::Pad:
            return kToPad.key();
        case Place::Gate:
            return kToGate.key();
        case Place::None:
            break;
    }
    return "";
}

// Builds a plan for a given object without weighing anything. The order of the tests decides: an
// object with both a taker and a giver is described as a taker. An object with none of the
// components stays a Pile at its own position, and null gives an empty plan.
Plan placeOf(SceneObject* object) {
    Plan p;
    if (!object) return p;
    p.object.reset(object);
    p.position = object->position();
    p.place = Place::Pile;
    if (auto* t = object->getComponent<stations::Taker>()) {
        p.position = zoneOf(t);
        p.radius = 0.5f;
        const stations::Giver* out = t->giver.get();
        p.place = isStore(t) ? Place::Store : Place::Machine;
        // A machine is described by its output, as placeLabel() expects; with no giver to ask, the
        // kind is what the taker accepts.
        p.kind = out ? frame::kindIndex(out->collectableType) : frame::kindIndex(t->takerType);
    } else if (auto* g = object->getComponent<stations::Giver>()) {
        p.position = zoneOf(g);
        p.radius = 0.6f;
        p.kind = frame::kindIndex(g->collectableType);
    } else if (auto* pi = object->getComponent<stations::PurchasableItem>()) {
        p.position = zoneOf(pi);
        p.radius = 0.5f;
        p.place = Place::Purchase;
        p.kind = frame::kindIndex(pi->purchasableType);
    } else if (auto* tree = object->getComponent<player::TreeHealth>()) {
        p.radius = 1.2f;
        p.pushInto = true;
        p.place = Place::Tree;
        p.kind = frame::kindIndex(tree->collectableType);
    } else if (object->getComponent<stations::DoorTrigger>()) {
        p.radius = 0.5f;
        p.place = Place::Market;
    } else if (object->getComponent<stack::TrashController>()) {
        p.radius = 0.5f;
        p.place = Place::Trash;
    }
    return p;
}

// The first planner to wake becomes the shared instance and later ones leave it alone. onDestroy()
// clears it only for its owner, so the end of a second planner does not take the first one away.
void GuidePlanner::awake() {
    if (!instance) instance.reset(this);
}

void GuidePlanner::start() {
    rescan();
}

void GuidePlanner::onDestroy() {
    if (instance.get() == this) instance.reset(nullptr);
}

// Rebuilds the lists from the scene roots, so it can be run again after objects were added. It
// leaves plan_ as it is, but makes the next refresh() plan anew.
void GuidePlanner::rescan() {
    givers_.clear();
    takers_.clear();
    points_.clear();
    trees_.clear();
    trashes_.clear();
    doors_.clear();
    posts_.clear();
    std::vector<engine::Ref<stations::PurchasableItem>> points;
    for (SceneObject* root : world().roots()) {
        gather(root, givers_);
        gather(root, takers_);
        gather(root, points);
        gather(root, trees_);
        gather(root, trashes_);
        gather(root, doors_);
        gather(root, posts_);
    }
    // The points named in the game manager's three machine tiers; a point found here gets
    // levelMachine, which lifts its rank in buySomething(). Without a manager the list stays empty
    // and no point is lifted.
    std::vector<const stations::PurchasableItem*> machines;
    if (auto* gm = levels::GameManager::instance.get())
        for (const auto* tier :
             {&gm->basicMachineBothActive, &gm->medMachineBothActive, &gm->proMachineBothActive})
            for (const auto& m : *tier)
                if (SceneObject* o = m.get())
                    if (auto* p = o->getComponent<stations::PurchasableItem>())
                        machines.push_back(p);
    for (auto& ref : points) {
        // A helper's points are weighed by hireHelper, against what the level needs.
        if (ref->object()->getComponentInParent<helpers::HelperPost>()) continue;
        // The fields go in by position: point, makes, levelMachine, pad, gate. The two empty ones
        // are filled just below; pad and gate depend on whether an upgrade pad or a locked area is
        // found going up from the point.
        Point p{ref.get(),
                {},
                false,
                ref->object()->getComponentInParent<pads::UpgradePad>() != nullptr,
                ref->object()->getComponentInParent<areas::LockedArea>() != nullptr};
        giverKinds(p.point->object(), p.makes);
        p.levelMachine = std::find(machines.begin(), machines.end(), p.point) != machines.end();
        points_.push_back(std::move(p));
    }
    // Room taken up front, so that the lists refilled at each replan seldom allocate.
    needs_.reserve(takers_.size());
    neededKinds_.reserve(64);
    forSale_.reserve(points_.size());
    scanned_ = true;
    signature_ = 0;
    // A negative time makes refresh() skip its early return, whatever the hash says.
    lastPlan_ = -1.0;
}

// The counter for a kind, or 0 without a stack or counter. A kind outside 0 to 6 is clamped to the
// nearest end, so 9 reads counter 6 instead of running past the array.
int GuidePlanner::count(int kind) const {
    if (!stack_) return 0;
    auto* v = stack_->CurrentCollectedCounts[size_t(std::clamp(kind, 0, 6))];
    return v ? v->Value : 0;
}

// 0 means no stack or no known limit. Callers that work out a payment raise it to at least 1, and
// replanSteps() does not take 0 for a full stack.
int GuidePlanner::capacity() const {
    return stack_ && stack_->MaxCollectableCount ? stack_->Capacity() : 0;
}

// Counts the items on the back, which can be more than the counters of count() add up to;
// replanSteps() compares the two.
int GuidePlanner::carried() const {
    return stack_ ? stack_->TotalCollectedCount : 0;
}

// Folds together the state the steps decide on, so that refresh() can tell cheaply whether
// anything has changed. The player's position is left out: walking alone changes no hash, and the
// nearest target is looked at again when replanEvery has passed. State that a step newly depends
// on belongs in here too, or a change in it waits for that timer.
uint64_t GuidePlanner::signature() const {
    uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < 7; ++k) h = mix(h, count(k));
    h = mix(h, carried());
    h = mix(h, capacity());
    // The added 1 keeps a live giver with no gifts (1) apart from one that is switched off (0).
    for (const auto& ref : givers_)
        if (const stations::Giver* g = ref.get())
            h = mix(h, live(g) ? int64_t(g->GiftList.size()) + 1 : 0);
    // Packs the taker into one number: with 3 taken of 10 and converting, 768 + 40 + 1 + 1 = 810.
    // A switched-off taker gives 0.
    for (const auto& ref : takers_)
        if (const stations::Taker* t = ref.get())
            h = mix(h, live(t) ? (int64_t(t->TakedObjectsCount) << 8) + (t->MaxTakerCount << 2) +
                                     (t->isFull ? 2 : 0) + (t->isConverting ? 1 : 0) + 1
                               : 0);
    // The price is shifted to leave room for the flag and the 1 for live: a price of 25 gives 101
    // unpaid and 103 once purchased.
    for (const Point& p : points_)
        h = mix(h, live(p.point)
                       ? (int64_t(p.point->runtimePrice) << 2) + (p.point->isPurchased ? 2 : 0) + 1
                       : 0);
    for (const auto& ref : trees_)
        if (const player::TreeHealth* t = ref.get()) h = mix(h, live(t) && !t->IsDead() ? 1 : 0);
    if (auto* am = idle::ArcadeManager::instance.get())
        if (SceneObject* panel = am->MarketPanel.get()) h = mix(h, panel->activeInHierarchy());
    if (auto* gm = levels::GameManager::instance.get())
        h = mix(h, int64_t(gm->currentLevelTaker.size()));
    // Reaching a goal changes the hash even while its index stays the same, since plan_.goal
    // depends on both.
    if (const goals::GoalTracker* goals = goals::GoalTracker::instance.get())
        h = mix(h, goals->goal().index * 2 + (goals->reached() ? 1 : 0));
    return h;
}

// Whether the current target can still be held on to. One that is missing, switched off, already
// bought or a dead tree ends the hold early, and refresh() then takes the new plan at once.
bool GuidePlanner::stillUsable() const {
    const SceneObject* o = plan_.object.get();
    if (!o || !o->activeInHierarchy()) return false;
    if (auto* p = o->getComponent<stations::PurchasableItem>(); p && p->isPurchased) return false;
    if (auto* t = o->getComponent<player::TreeHealth>(); t && t->IsDead()) return false;
    return true;
}

// Returns true only when a different plan was taken up, which is the caller's cue to react. False
// covers three cases: nothing to replan, the same result again, or a new result put off because
// the old plan is still held.
bool GuidePlanner::refresh() {
    if (!scanned_) rescan();
    SceneObject* who = carrier.get();
    // Looked up at each call, because the carrier may have changed; count(), capacity() and
    // carried() all read it.
    stack_ = who ? who->getComponent<stack::PlayerCollectable>() : nullptr;
    // The items are leaving into the trash: stay until they are gone (walking off stops it).
    if (plan_.place == Place::Trash && stack_ && stack_->isTrashing) return false;
    const double now = world().time().time;
    const uint64_t sig = signature();
    // A plan that was put off has already stored its hash, so an unchanged world would look
    // settled. This lets the change through as soon as hold has run out, without waiting for
    // replanEvery.
    const bool heldOver = held_ && now - adopted_ >= double(hold);
    if (sig == signature_ && lastPlan_ >= 0.0 && now - lastPlan_ < double(replanEvery) && !heldOver)
        return false;
    signature_ = sig;
    lastPlan_ = now;
    const Plan before = plan_;
    // Must be worked out before replan(), since stillUsable() reads plan_ and replan() overwrites
    // it.
    const bool keep = before.valid() && now - adopted_ < double(hold) && stillUsable();
    replan();
    // A new position, kind or reason for the same target does not count as a change, but plan_
    // keeps the fresh values.
    const bool changed = plan_.object.get() != before.object.get() || plan_.place != before.place ||
                         plan_.goal != before.goal;
    held_ = false;
    if (!changed) return false;
    if (keep) {  // too soon to turn away from a place that still serves
        plan_ = before;
        held_ = true;
        return false;
    }
    // The hold is counted from here, so it restarts with each plan taken up and not with each
    // replan.
    adopted_ = now;
    return true;
}

// Sets the whole plan except goal, which replan() works out afterwards. A later call replaces an
// earlier one; unloadFullStack() relies on that to redirect a finished plan.
void GuidePlanner::go(const char* why, Place place, SceneObject* object, Vec3 where, float radius,
                      bool pushInto, int kind) {
    plan_.object.reset(object);
    plan_.position = where;
    plan_.radius = radius;
    plan_.pushInto = pushInto;
    plan_.place = place;
    plan_.kind = kind;
    plan_.why = why;
}

// A live giver counts even while it has no gifts: the question is whether a source exists, not
// whether goods are ready.
bool GuidePlanner::producedNow(int kind) const {
    for (const auto& ref : givers_)
        if (const stations::Giver* g = ref.get();
            live(g) && frame::kindIndex(g->collectableType) == kind)
            return true;
    return false;
}

// How to come by `kind`: through the chain of converters, the givers, trees and the market.
// Returns false when nothing on the island makes it yet.
bool GuidePlanner::obtain(int kind, int wanted, int depth) {
    // Stops chains that lead back to themselves, such as a machine whose input is made from its
    // own output. True means that plan_ has been written; false leaves it untouched, so the caller
    // can try its next idea.
    if (depth > 6) return false;
    const int have = count(kind);
    const int cap = capacity();
    // Room is measured against everything carried: with a capacity of 12, 5 logs and 4 planks
    // leave 3, whichever kind is wanted.
    const int room = std::max(0, cap - carried());
    // Givers of the kind with gifts ready: collect until enough or the stack is full.
    stations::Giver* bestGiver = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& ref : givers_) {
        stations::Giver* g = ref.get();
        if (!live(g) || frame::kindIndex(g->collectableType) != kind || g->GiftList.empty())
            continue;
        const float d = flatDistance(me_, zoneOf(g));
        if (d < best) best = d, bestGiver = g;
    }
    // Tells a machine's output from a free-standing pile. It picks the label for collecting, and
    // keeps the waiting step further down away from machines.
    auto fedGiver = [&](const stations::Giver* g) {
        for (const auto& ref : takers_)
            if (const stations::Taker* t = ref.get(); t && t->giver.get() == g) return true;
        return false;
    };
    // Once `wanted` is held there is no more collecting here, even if gifts are left.
    if (bestGiver && have < wanted && room > 0 && have < cap) {
        go("collect from a giver", fedGiver(bestGiver) ? Place::Output : Place::Pile,
           bestGiver->object(), zoneOf(bestGiver), 0.6f, false, kind);
        return true;
    }
    // Converters that make the kind: feed them, or wait at their giver while they work.
    for (const auto& ref : takers_) {
        stations::Taker* t = ref.get();
        if (!live(t)) continue;
        stations::Giver* out = t->giver.get();
        if (!live(out) || frame::kindIndex(out->collectableType) != kind) continue;
        const int input = frame::kindIndex(t->takerType);
        // A single carried input is enough to go and feed, as long as the machine has room. The
        // plan's kind is the output, which placeLabel() needs.
        if (count(input) > 0 && t->TakedObjectsCount < t->MaxTakerCount) {
            go("feed a machine", Place::Machine, t->object(), zoneOf(t), 0.6f, false, kind);
            return true;
        }
        // Nothing to put in or no room for it, but the machine has stock or is at work: its
        // product is the next thing to expect.
        if (t->TakedObjectsCount > 0 || t->isConverting) {
            go("wait for a machine", Place::Output, out->object(), zoneOf(out), 0.6f, false, kind);
            return true;
        }
        // The machine is idle and empty-handed, so its input becomes the new wish, one full load
        // of it: a machine that holds 10 asks for 10, even if 3 of its product were wanted. If
        // there is no way to the input, the next converter is tried.
        if (obtain(input, t->MaxTakerCount, depth + 1)) return true;
    }
    // A giver that makes the kind by itself while the player stands there (a counting giver, a
    // pile that refills): go and wait beside it.
    for (const auto& ref : givers_) {
        stations::Giver* g = ref.get();
        if (!live(g) || frame::kindIndex(g->collectableType) != kind) continue;
        // A giver behind a machine fills only through its taker, which the loop above has dealt
        // with; standing beside it would bring nothing.
        if (fedGiver(g) || have >= cap || room <= 0) continue;
        go("wait at a giver", Place::Pile, g->object(), zoneOf(g), 0.6f, false, kind);
        return true;
    }
    // Raw goods: trees that give the kind.
    player::TreeHealth* bestTree = nullptr;
    best = std::numeric_limits<float>::max();
    for (const auto& ref : trees_) {
        player::TreeHealth* tree = ref.get();
        if (!live(tree) || frame::kindIndex(tree->collectableType) != kind || tree->IsDead())
            continue;
        const float d = flatDistance(me_, tree->object()->position());
        if (d < best) best = d, bestTree = tree;
    }
    if (bestTree && have < cap) {
        go("chop a tree", Place::Tree, bestTree->object(), bestTree->object()->position(), 1.2f,
           true, kind);
        return true;
    }
    // Coins come from the market: gather enough logs for what is wanted, then sell there.
    const stations::DoorTrigger* door = nullptr;
    // The first live door serves, not the nearest.
    for (const auto& ref : doors_)
        if (live(ref.get())) {
            door = ref.get();
            break;
        }
    if (kind == 0 && door) {
        auto* am = idle::ArcadeManager::instance.get();
        // The rate is used as logs per coin. At least 1, so that a missing or zero setting cannot
        // bring the amounts below down to nothing.
        const int rate =
            am && am->ArcadeData ? std::max(am->ArcadeData->ResourceToCoinMultiply, 1) : 1;
        // Logs for the missing coins, but no more than one stack: wanted 10, held 4 and rate 3
        // make 18, which a capacity of 12 cuts to 12. The lower bound of 1 covers the case where
        // enough coins are already held.
        const int logsWanted = std::max(1, std::min(cap, (wanted - have) * rate));
        const int logs = count(1);
        SceneObject* panel = am ? am->MarketPanel.get() : nullptr;
        const bool inMarket = panel && panel->activeInHierarchy();
        // Time to sell in three cases: already in the market with logs for at least one coin,
        // carrying the full amount, or holding one coin's worth with no way to get more. The
        // obtain() in the last test writes plan_ when it succeeds; the condition is then false,
        // and the same call below returns that plan.
        if ((logs >= rate && inMarket) || logs >= logsWanted ||
            (logs >= rate && !obtain(1, logsWanted, depth + 1))) {
            go(inMarket ? "sell logs" : "walk to the market", Place::Market, door->object(),
               door->object()->position(), 0.5f, false, 1);
            return true;
        }
        return obtain(1, logsWanted, depth + 1);
    }
    return false;
}

// Pay for a machine or area on offer: bring its kind, then stand on it. What the level needs and
// nothing makes yet comes first, then the level's machines, then the rest, cheapest first.
bool GuidePlanner::buySomething() {
    neededKinds_.clear();
    for (const Need& n : needs_) neededKinds_.push_back(n.kind);
    // The list grows while it is walked, so the loop goes by index: push_back may move the
    // storage. A needed kind adds the input of its machine, and that input is looked up in turn.
    // Takers are not tested for being live, so the chain also runs through machines still to be
    // bought. Kinds already listed are not added again, and 16 bounds the walk.
    for (size_t i = 0; i < neededKinds_.size() && i < 16; ++i)  // and the inputs of their chain
        for (const auto& ref : takers_)
            if (const stations::Taker* t = ref.get())
                if (const stations::Giver* out = t->giver.get();
                    out && frame::kindIndex(out->collectableType) == neededKinds_[i]) {
                    const int input = frame::kindIndex(t->takerType);
                    if (std::find(neededKinds_.begin(), neededKinds_.end(), input) ==
                        neededKinds_.end())
                        neededKinds_.push_back(input);
                }
    // Lower is better. 0: makes a needed kind that no live giver has; 2: makes some other missing
    // kind, or makes nothing at all; 3: adds just kinds that are already made.
    auto rank = [&](const Point& p) {
        int best = 3;
        for (int kind : p.makes) {
            const bool wanted =
                std::find(neededKinds_.begin(), neededKinds_.end(), kind) != neededKinds_.end();
            if (wanted && !producedNow(kind))
                best = std::min(best, 0);
            else if (!producedNow(kind))
                best = std::min(best, 2);
        }
        if (p.makes.empty()) best = 2;  // an area or a turbine
        // A machine of the level moves from 2 up to 1. A 3 stays a 3: a second source of something
        // already made is not urgent, even if the level lists it.
        if (p.levelMachine && best > 1) best = best == 3 ? 3 : 1;
        return best;
    };
    forSale_.clear();
    // The entries point into points_, so they hold only as long as that list is not changed; they
    // are rebuilt at each call.
    for (Point& p : points_)  // a gate paid in money is openArea's, goods buy nothing there
        if (live(p.point) && !p.point->isPurchased && p.point->runtimePrice > 0 &&
            p.point->moneyPrice <= 0)
            forSale_.emplace_back(rank(p), &p);
    // Within a rank the lowest remaining price goes first. The stable sort keeps equal ones in
    // scan order, so the choice does not jump between them from one replan to the next.
    std::stable_sort(forSale_.begin(), forSale_.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->point->runtimePrice < b.second->point->runtimePrice;
    });
    for (const auto& entry : forSale_) {
        stations::PurchasableItem* point = entry.second->point;
        const Place place = pointPlace(entry.second->pad, entry.second->gate);
        const char* why = pointWhy(entry.second->pad, entry.second->gate);
        const int kind = frame::kindIndex(point->purchasableType);
        // What has to be in hand before walking over: the price, or one full stack if that is
        // less. At a price of 30 and a capacity of 12, 12 will do. The 1 keeps an unknown capacity
        // from making the amount 0, which empty hands would meet.
        const int due = std::min(point->runtimePrice, std::max(capacity(), 1));
        if (count(kind) >= due) {
            go(why, place, point->object(), zoneOf(point), 0.5f, false, kind);
            return true;
        }
        // Asks for the full price, not just one load. If there is no way to get more, whatever is
        // held of the kind is brought as part payment, and with nothing held the next offer is
        // tried.
        if (obtain(kind, point->runtimePrice, 1)) return true;
        if (count(kind) > 0) {
            go(why, place, point->object(), zoneOf(point), 0.5f, false, kind);
            return true;
        }
    }
    return false;
}

// Hire a helper (or step one up) when its leg brings about a kind the level needs (for its
// stores, or as the input of a machine that makes one) and what is carried pays for it.
bool GuidePlanner::hireHelper() {
    // The first post that leads to a plan wins, in scan order.
    for (const auto& ref : posts_) {
        const helpers::HelperPost* post = ref.get();
        stations::PurchasableItem* point = post ? post->nextPoint() : nullptr;
        if (!point) continue;
        const int served = post->servedKind();
        if (served < 0) continue;
        bool wanted = false;
        // Looks one machine back from the need, not along the whole chain as buySomething() does.
        // If the level needs planks, a helper serving planks counts, and so does one serving the
        // input of a live machine that makes planks.
        for (const Need& n : needs_) {
            wanted = wanted || n.kind == served;
            for (const auto& t : takers_)
                if (const stations::Taker* machine = t.get(); live(machine) && machine->giver)
                    wanted =
                        wanted || (frame::kindIndex(machine->takerType) == served &&
                                   frame::kindIndex(machine->giver->collectableType) == n.kind);
        }
        if (!wanted) continue;
        const int kind = frame::kindIndex(point->purchasableType);
        const int due = std::min(point->runtimePrice, std::max(capacity(), 1));
        if (count(kind) >= due) {
            go("hire a helper", Place::Purchase, point->object(), zoneOf(point), 0.5f, false, kind);
            return true;
        }
        // Hiring pays for itself: save up for the hire (a step waits until it is carried).
        if (point == post->hirePoint.get() && obtain(kind, due, 1)) return true;
    }
    return false;
}

// Pays at one given point with the same three tries as buySomething(): go with enough, else get
// more, else bring what is there. It does not test the point itself; the caller must have checked
// that it is live, unpaid and has a price.
bool GuidePlanner::payAt(stations::PurchasableItem* point, const char* why) {
    const int kind = frame::kindIndex(point->purchasableType);
    const int due = std::min(point->runtimePrice, std::max(capacity(), 1));
    if (count(kind) >= due) {
        go(why, Place::Purchase, point->object(), zoneOf(point), 0.5f, false, kind);
        return true;
    }
    if (obtain(kind, point->runtimePrice, 1)) return true;
    if (count(kind) > 0) {
        go(why, Place::Purchase, point->object(), zoneOf(point), 0.5f, false, kind);
        return true;
    }
    return false;
}

bool GuidePlanner::buyForHelper() {
    for (const auto& ref : posts_) {
        const helpers::HelperPost* post = ref.get();
        const helpers::Helper* h = post ? post->helper.get() : nullptr;
        if (!h || !h->hired()) continue;
        // What it waits for: its source, else the first place of its kind it could deliver to.
        const SceneObject* missing = nullptr;
        // A source that exists but is switched off is what holds the helper up. Without any
        // source, nothing counts as missing and the helper is passed over.
        if (const stations::Giver* source = h->source.get(); source && !live(source)) {
            missing = source->object();
        } else if (source) {
            const int kind = frame::kindIndex(source->collectableType);
            bool delivers = false;
            const SceneObject* firstMissing = nullptr;
            // One live destination for the source's kind is enough for the helper to work. Only
            // when there is none does the first switched-off one, in list order, become what is
            // missing.
            for (const helpers::HelperStop& stop : h->destinations) {
                const stations::Taker* t = stop.taker.get();
                if (!t || frame::kindIndex(t->takerType) != kind) continue;
                if (live(t)) {
                    delivers = true;
                    break;
                }
                if (!firstMissing) firstMissing = t->object();
            }
            if (!delivers) missing = firstMissing;
        }
        if (!missing) continue;
        // The point to pay is the one whose object has the missing station beneath it in the scene
        // tree.
        for (Point& p : points_) {
            stations::PurchasableItem* point = p.point;
            if (!live(point) || point->isPurchased || point->runtimePrice <= 0 ||
                !missing->isChildOf(point->object()))
                continue;
            if (payAt(point, "buy the helper's machine")) return true;
        }
    }
    return false;
}

// Open a locked area the level offers: its trees (or machines) serve every later step, so its
// gate comes before the level's own wants, saving up its kind as a hire does. A gate priced in
// money is walked to once the balance pays it; until then the level's own steps go on.
bool GuidePlanner::openArea() {
    for (Point& p : points_) {
        stations::PurchasableItem* point = p.point;
        if (!p.gate || !live(point) || point->isPurchased || point->runtimePrice <= 0) continue;
        // A money price is met from the balance, so nothing has to be carried or fetched for it; a
        // gate out of reach is passed over and blocks no other step.
        if (point->moneyPrice > 0) {
            if (!point->affordable()) continue;
            go("open an area", Place::Gate, point->object(), zoneOf(point), 0.5f, false,
               frame::kindIndex(point->purchasableType));
            return true;
        }
        const int kind = frame::kindIndex(point->purchasableType);
        const int due = std::min(point->runtimePrice, std::max(capacity(), 1));
        if (count(kind) >= due) {
            go("open an area", Place::Gate, point->object(), zoneOf(point), 0.5f, false, kind);
            return true;
        }
        // Saves up for one load, not the full price, and has no part payment to fall back on: if
        // the kind cannot be had, the next gate is tried.
        if (obtain(kind, due, 1)) return true;
    }
    return false;
}

// A full stack takes nothing more: the nearest place that takes a carried kind, or the trash.
bool GuidePlanner::unloadFullStack() {
    SceneObject* best = nullptr;
    Place place = Place::None;
    int kindOf = 0;
    Vec3 where{};
    float bestDistance = std::numeric_limits<float>::max();
    // Keeps the nearest candidate over all three lists, so a machine close by beats a store
    // farther off. On equal distance the earlier one stays, which favours the stores.
    auto consider = [&](SceneObject* o, Place p, Vec3 at, int kind) {
        const float d = flatDistance(me_, at);
        if (d < bestDistance) bestDistance = d, best = o, place = p, where = at, kindOf = kind;
    };
    for (const Need& n : needs_)
        if (count(n.kind) > 0) consider(n.taker->object(), Place::Store, zoneOf(n.taker), n.kind);
    // Stores are skipped because needs_ has already offered those still wanted. The kind handed
    // over is the output, for the label.
    for (const auto& ref : takers_) {
        stations::Taker* t = ref.get();
        if (!live(t) || isStore(t) || t->TakedObjectsCount >= t->MaxTakerCount) continue;
        const stations::Giver* out = t->giver.get();
        if (count(frame::kindIndex(t->takerType)) > 0)
            consider(t->object(), Place::Machine, zoneOf(t),
                     out ? frame::kindIndex(out->collectableType) : 0);
    }
    for (const Point& p : points_)
        if (live(p.point) && !p.point->isPurchased && p.point->runtimePrice > 0 &&
            p.point->moneyPrice <= 0 && count(frame::kindIndex(p.point->purchasableType)) > 0)
            consider(p.point->object(), pointPlace(p.pad, p.gate), zoneOf(p.point),
                     frame::kindIndex(p.point->purchasableType));
    if (best) {
        go("unload the stack", place, best, where, 0.5f, false, kindOf);
        return true;
    }
    // Reached only when nobody takes a carried kind; the first live trash serves. Without one the
    // result is false and plan_ keeps what it held.
    for (const auto& ref : trashes_)
        if (stack::TrashController* trash = ref.get(); live(trash)) {
            go("empty the stack", Place::Trash, trash->object(), trash->object()->position(), 0.5f,
               false, 0);
            return true;
        }
    return false;
}

// Fills `out` with at least two points, ending exactly at `to`. It can be called before start(),
// since it scans when needed, and it does not touch plan_.
void GuidePlanner::routeTo(Vec3 from, const SceneObject* target, Vec3 to, std::vector<Vec3>& out) {
    if (!scanned_) rescan();
    out.clear();
    engine::NavigationSystem* nav = world().system<engine::NavigationSystem>();
    if (nav && nav->hasMesh()) {
        Vec3 end = to, snapped;
        // The goal may lie off the walkable mesh, such as the middle of a station, so the path is
        // sought to the nearest mesh point within 4 units. The real goal is put back as the last
        // point below.
        if (nav->samplePosition(end, 4.0f, snapped)) end = snapped;
        if (!nav->calculatePath(from, end, out)) out.clear();
    }
    // No mesh or no path: a straight line. It also makes sure that back() has an element to write
    // to.
    if (out.size() < 2) out = {from, to};
    out.back() = to;

    // The pads to go around, by where their zones are.
    pads_.clear();
    // Parents and children of the target count as the target too, for a purchase point can sit
    // above or below the object being walked to. With no target, no pad is spared.
    auto isTarget = [&](const SceneObject* o) {
        return target && (o == target || target->isChildOf(o) || o->isChildOf(target));
    };
    // With a clearance of 0 no distance falls below it, so the route is left unbent.
    const float r = std::max(padClearance, 0.0f);
    auto addPad = [&](const SceneObject* o, Vec3 at) {
        if (isTarget(o)) return;
        // A walk that starts or ends on a pad cannot keep off it.
        if (flatDistance(at, from) < r || flatDistance(at, to) < r) return;
        pads_.push_back(at);
    };
    for (const Point& p : points_)
        if (live(p.point) && !p.point->isPurchased && p.point->runtimePrice > 0)
            addPad(p.point->object(), zoneOf(p.point));
    // The helpers' points have to be added here, because rescan() keeps them out of points_.
    for (const auto& ref : posts_)
        if (const helpers::HelperPost* post = ref.get())
            if (stations::PurchasableItem* point = post->nextPoint(); live(point))
                addPad(point->object(), zoneOf(point));
    for (const auto& ref : trashes_)
        if (const stack::TrashController* trash = ref.get(); live(trash))
            addPad(trash->object(), trash->object()->position());
    if (pads_.empty()) return;

    // Each segment that passes a pad gets a corner beside it, on the side the segment passes.
    for (int bends = 0; bends < 12; ++bends) {
        bool bent = false;
        for (size_t i = 0; i + 1 < out.size() && !bent; ++i) {
            const Vec3 a = out[i], b = out[i + 1];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float len2 = dx * dx + dz * dz;
            // A segment without length has no direction, and the division below would be by zero.
            if (len2 < 1e-6f) continue;
            for (const Vec3& c : pads_) {
                // How far along the segment it comes closest to the pad. From (0, 0) to (10, 0)
                // with a pad at (4, 1), t is 40 / 100 = 0.4, the closest point is (4, 0) and d is
                // 1.
                const float t =
                    std::clamp(((c.x - a.x) * dx + (c.z - a.z) * dz) / len2, 0.0f, 1.0f);
                const Vec3 closest{a.x + dx * t, 0, a.z + dz * t};
                const float d = flatDistance(closest, c);
                // When the nearest point is one of the segment's ends, a corner between them would
                // not lead away from the pad.
                if (d >= r || t <= 0.0f || t >= 1.0f) continue;
                // Out from the pad's middle toward where the segment passes it.
                const float len = std::sqrt(len2);
                float nx = closest.x - c.x, nz = closest.z - c.z;
                // The segment runs through the middle of the pad, so there is no side to prefer:
                // take the perpendicular. Without this the normalising below would divide by
                // almost zero.
                if (d < 1e-3f) nx = -dz / len, nz = dx / len;
                const float nl = std::sqrt(nx * nx + nz * nz);
                nx /= nl, nz /= nl;
                // A little beyond the clearance, because the segments leading to the corner pass
                // closer to the pad than the corner itself. In the example with r = 2, the corner
                // lies 2.3 from the pad, at (4, -1.3).
                const float out1 = r * 1.15f;
                Vec3 corner{c.x + nx * out1, a.y + (b.y - a.y) * t, c.z + nz * out1};
                Vec3 snapped;
                if (nav && nav->hasMesh()) {
                    // Snapping to the mesh can pull the corner back inside the clearance, so the
                    // distance is tested again afterwards. If neither side works, this pad is
                    // passed over and the next one is tried.
                    const bool onMesh = nav->samplePosition(corner, 0.5f, snapped);
                    if (!onMesh || flatDistance(snapped, c) < r) {
                        // That side is off the walkable ground: the other side.
                        const Vec3 other{c.x - nx * out1, corner.y, c.z - nz * out1};
                        if (nav->samplePosition(other, 0.5f, snapped) &&
                            flatDistance(snapped, c) >= r)
                            corner = snapped;
                        else
                            continue;
                    } else {
                        corner = snapped;
                    }
                }
                // The insert can move the storage of `out`; a and b are copies for that reason,
                // and both loops end right after it.
                out.insert(out.begin() + std::ptrdiff_t(i) + 1, corner);
                bent = true;
                break;
            }
        }
        if (!bent) break;
    }
}

// The goal flag comes last, as it is judged from the finished plan, after finish() may have
// redirected it.
void GuidePlanner::replan() {
    replanSteps();
    plan_.goal = plan_.valid() && advancesGoal();
}

// Asks the tracker whether carrying out the plan would move the current goal on, using the event
// the place leads to. Places that just gather or process goods answer false, as does a goal
// without a step or one already reached.
bool GuidePlanner::advancesGoal() const {
    const goals::GoalTracker* goals = goals::GoalTracker::instance.get();
    if (!goals || !goals->goal().step || goals->reached()) return false;
    switch (plan_.place) {
        case Place::Store:
            return goals->advancedBy("delivered", plan_.kind, {});
        case Place::Market:
            return goals->advancedBy("sale", frame::kindIndex(frame::ResourceType::Type1), {});
        case Place::Purchase:
        // Two events can come from paying: the purchase itself, matched by kind and object path,
        // or a hire. The hire counts only at the post's own hirePoint, not at its later steps, and
        // goes by the helper's path.
        case Place::Gate: {
            const SceneObject* o = plan_.object.get();
            if (!o) return false;
            const std::string path = o->path();
            if (goals->advancedBy("purchased", plan_.kind, path)) return true;
            const auto* post = o->getComponentInParent<helpers::HelperPost>();
            return post && post->hirePoint.get() && post->hirePoint->object() == o &&
                   goals->advancedBy("hired", -1,
                                     post->helper ? post->helper->object()->path() : std::string());
        }
        default:
            return false;
    }
}

// Tries the steps from the most to the least urgent and stops at the first that writes a plan.
// Starting from an empty plan means that without a carrier or stack the result is not valid.
void GuidePlanner::replanSteps() {
    plan_ = Plan{};
    SceneObject* who = carrier.get();
    if (!who || !stack_) return;
    me_ = who->position();
    const double now = world().time().time;

    // What the level still wants: the store takers that are not full.
    needs_.clear();
    // With a manager its list alone decides, even when empty: the level then wants nothing, and
    // the steps that depend on needs_ are skipped. Without one, each live store that is not full
    // counts.
    if (auto* gm = levels::GameManager::instance.get()) {
        for (const auto& ref : gm->currentLevelTaker)
            if (stations::Taker* t = ref.get(); live(t) && !t->isFull)
                needs_.push_back(
                    {t, frame::kindIndex(t->takerType), t->MaxTakerCount - t->TakedObjectsCount});
    } else {
        for (const auto& ref : takers_)
            if (stations::Taker* t = ref.get(); live(t) && isStore(t) && !t->isFull)
                needs_.push_back(
                    {t, frame::kindIndex(t->takerType), t->MaxTakerCount - t->TakedObjectsCount});
    }
    // The store closest to being full is served first, so that deliveries get finished instead of
    // spread out.
    std::stable_sort(needs_.begin(), needs_.end(),
                     [](const Need& a, const Need& b) { return a.remaining < b.remaining; });

    // Items whose counters were sold or spent elsewhere still ride on the back; once they fill
    // the stack the givers refuse more, so empty it (when no coins would be lost).
    const int cap = capacity();
    // Compares items with counters: 12 carried on a full stack of 12 while the counters add up to
    // 8 means 4 leftovers. Kind 0 is not added, since the test requires it to be 0 anyway.
    int counted = 0;
    for (int k = 1; k <= 6; ++k) counted += std::max(count(k), 0);
    if (carried() >= cap && counted < carried() && count(0) == 0) {
        for (const auto& ref : trashes_)
            if (stack::TrashController* trash = ref.get(); live(trash)) {
                go("empty the stack", Place::Trash, trash->object(), trash->object()->position(),
                   0.5f, false, 0);
                return;
            }
    }

    // Patience: a kind that has not grown for a while is delivered as it is.
    for (int k = 0; k < 7; ++k) {
        // The last count follows drops as well, so goods regrown after a delivery count as a gain
        // and restart the patience.
        const int c = count(k);
        if (c > lastCount_[size_t(k)]) lastGain_[size_t(k)] = now;
        lastCount_[size_t(k)] = c;
    }
    // With a capacity of 0 the stack is not called full, or an empty one would be.
    const bool full = cap > 0 && carried() >= cap;
    // Runs after a step has written plan_. If there is nowhere to unload, the step's plan stays.
    auto finish = [&] {
        // Nothing more fits: never lead a full stack to a giver or a tree.
        if (full && (plan_.place == Place::Tree || plan_.place == Place::Pile ||
                     plan_.place == Place::Output))
            unloadFullStack();
    };
    if (hireHelper()) return;
    if (!needs_.empty() && openArea()) return finish();
    if (buyForHelper()) return finish();
    for (const Need& need : needs_) {
        const int have = count(need.kind);
        // No more than one stack can be asked for: 20 missing with a capacity of 12 makes 12,
        // while 3 missing makes 3.
        const int enough = std::min(need.remaining, cap);
        const bool stalled = now - lastGain_[size_t(need.kind)] > double(patience);
        if (have > 0 && (have >= enough || stalled)) {
            go("deliver to the ship", Place::Store, need.taker->object(), zoneOf(need.taker), 0.5f,
               false, need.kind);
            return;
        }
        // The deliverable amount is not in hand yet, so get more; if there is no way to, a smaller
        // load is still brought, and with empty hands the next need has its turn.
        if (obtain(need.kind, enough, 0)) return finish();
        if (have > 0) {
            go("deliver to the ship", Place::Store, need.taker->object(), zoneOf(need.taker), 0.5f,
               false, need.kind);
            return;
        }
    }
    // New machines are bought only while the level wants something and none of its needs could be
    // served.
    if (!needs_.empty() && buySomething()) return finish();
    plan_ = Plan{};
    if (full && unloadFullStack()) return;
    // Nothing helps: a stack of goods nobody wants goes to the trash, then the trees.
    if (carried() > 0 && !needs_.empty())
        for (const auto& ref : trashes_)
            if (stack::TrashController* trash = ref.get(); live(trash)) {
                go("empty the stack", Place::Trash, trash->object(), trash->object()->position(),
                   0.5f, false, 0);
                return;
            }
    // The last resort is the nearest living tree, whatever it gives. With a full stack or no tree
    // the plan stays empty, which refresh() sees as not valid.
    player::TreeHealth* bestTree = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& ref : trees_) {
        player::TreeHealth* tree = ref.get();
        if (!live(tree) || tree->IsDead()) continue;
        const float d = flatDistance(me_, tree->object()->position());
        if (d < best) best = d, bestTree = tree;
    }
    if (bestTree && !full)
        go("chop a tree", Place::Tree, bestTree->object(), bestTree->object()->position(), 1.2f,
           true, frame::kindIndex(bestTree->collectableType));
}

}  // namespace guide
