/*
 * Keeps a tree of scene objects and takes their components through awake, enable, start, ticks,
 * disable and destroy. step drives the frame: handed-over work, physics ticks, frame ticks, late
 * ticks, then destruction and scene loads. destroy, loadScene and loadSceneAsync merely queue
 * their work, so it takes effect at the end of the step, when no tick is running. Between
 * beginBuild and endBuild components are collected without callbacks, so a whole scene exists
 * before its first awake. Callbacks may delete components, so most lists walked while callbacks
 * run hold Refs, tested before each use.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"

namespace engine {

// time_ is declared before scheduler_ in the class, so it is already constructed when the
// scheduler's constructor takes it. Keep that order.
World::World() : scheduler_(time_) {
    current_ = this;
}

World::~World() {
    quitting_ = true;
    mainThread_->close();
    // Tear down without lifecycle calls beyond disable/destroy of what is left. Everything is
    // marked as going first, so no survivor hears of the others leaving (trigger exits).
    // Last root first: each one then leaves the end of the list.
    for (auto& o : objects_) o->pendingDestroy_ = true;
    // deleteObject erases from roots_, so the loop walks a copy.
    std::vector<SceneObject*> roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) deleteObject(*it);
    // A world made later may have taken over current_; it must not be cleared then.
    if (current_ == this) current_ = nullptr;
}

// --- objects ---------------------------------------------------------------------------------

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* o = owned.get();
    // worldIndex_ is the object's slot in objects_. deleteObject relies on it to remove an object
    // without searching.
    o->worldIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    // Runs after the parent link is set, since an object is active in the hierarchy only under an
    // active parent.
    o->refreshActiveInHierarchy();
    return o;
}

// The flag doubles as a guard: a second call for the same object does nothing, so it is queued
// once. The object lives on until processDestroys.
void World::destroy(SceneObject* object) {
    if (!object || object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    pendingDestroyObjects_.emplace_back(object);
}

// destroyed_ is set when the request is carried out, so a component can be queued twice in a
// frame. processDestroys skips the second entry.
void World::destroy(Component* component) {
    if (!component || component->destroyed_) return;
    pendingDestroyComponents_.emplace_back(component);
}

// Bypasses the queue and frees the subtree before returning, so a component in it that is still on
// the call stack would return into freed memory.
void World::destroyImmediate(SceneObject* object) {
    if (object) deleteObject(object);
}

void World::dontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // unloadScene looks at persistent_ on roots alone, so a child has to become a root for the
    // flag to count.
    if (object->parent_) object->setParent(nullptr, true);
    object->persistent_ = true;
}

static SceneObject* findTagIn(SceneObject* o, std::string_view tag) {
    // Nothing below an inactive object can be active, so the whole branch is skipped.
    if (!o->activeInHierarchy()) return nullptr;
    if (o->compareTag(tag) && !o->pendingDestroy()) return o;
    for (auto* c : o->children())
        if (auto* f = findTagIn(c, tag)) return f;
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (auto* r : roots_)
        if (auto* f = findTagIn(r, tag)) return f;
    return nullptr;
}

static void findAllTagIn(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy()) return;
    if (o->compareTag(tag)) out.push_back(o);
    for (auto* c : o->children()) findAllTagIn(c, tag, out);
}

// Appends to out without clearing it; a caller that reuses the vector clears it first.
void World::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (auto* r : roots_) findAllTagIn(r, tag, out);
}

void World::cameraEnabled(Component* camera) {
    // A camera already listed keeps its place, so the list has no duplicates and stays in order of
    // enabling.
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
        cameras_.push_back(camera);
}

void World::cameraDisabled(Component* camera) {
    std::erase(cameras_, camera);
}

SceneObject* World::find(std::string_view path) const {
    // For "Island/Tree 1" slash is 6, head is "Island" and "Tree 1" is looked up below that root.
    // Without a slash, substr with npos gives the whole path. Roots may share a name: if the rest
    // is not found under one, the next is tried.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* r : roots_) {
        if (r->name() != head) continue;
        if (slash == std::string_view::npos) return r;
        if (auto* f = r->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// --- lifecycle -------------------------------------------------------------------------------

void World::componentAttached(Component* c) {
    // An open build just records the component; endBuild later runs awake and enable for all
    // recorded ones together.
    if (building_ > 0) {
        builtComponents_.push_back(c);
        return;
    }
    // On an inactive object the component stays unawoken until activeChanged picks it up.
    if (!c->object_->activeInHierarchy()) return;
    runAwake(c);
    runEnable(c);
}

void World::runAwake(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    // Set before the call, so awake cannot run twice even if it leads back here.
    c->awoken_ = true;
    c->awake();
}

// Enables a component if it is awoken, enabled, not destroyed, on an active object and not enabled
// already. Callers can therefore call it freely and leave the filtering to it.
void World::runEnable(Component* c) {
    if (c->enabledCalled_ || !c->enabled_ || !c->awoken_ || c->destroyed_ ||
        !c->object_->activeInHierarchy())
        return;
    // Set before onEnable, so if onEnable switches the component off again, runDisable sees a
    // matching enable and undoes the subscription.
    c->enabledCalled_ = true;
    subscribe(c);
    c->onEnable();
    // start runs once in a component's life and later, from flushStarts. startQueued_ keeps a
    // component toggled several times before that from being queued twice.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.emplace_back(c);
    }
}

void World::runDisable(Component* c) {
    // Pairs each onDisable with an earlier onEnable; a component that was never enabled hears
    // nothing.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    unsubscribeAll(c);
    c->onDisable();
}

// Does not write enabled_, which runEnable tests, so the caller stores the new value first. During
// a build nothing is run, because endBuild reads enabled_ itself.
void World::setComponentEnabled(Component* c, bool enabled) {
    if (building_ > 0) return;
    if (enabled) {
        if (c->object_->activeInHierarchy()) {
            runAwake(c);
            runEnable(c);
        }
    } else {
        runDisable(c);
    }
}

void World::collectActivation(SceneObject* o, bool nowActive, std::vector<Component*>& awake,
                              std::vector<Component*>& enable, std::vector<Component*>& disable) {
    bool before = o->activeInHierarchy_;
    o->refreshActiveInHierarchy();
    // Stops where the effective state did not change. If a parent is switched on but a child is
    // switched off itself, the child stays inactive and its subtree is left alone.
    if (before == o->activeInHierarchy_) return;
    for (auto& c : o->components_) {
        if (nowActive) {
            if (!c->awoken_) awake.push_back(c.get());
            if (c->enabled_) enable.push_back(c.get());
        } else {
            disable.push_back(c.get());
        }
    }
    for (auto* ch : o->children_) collectActivation(ch, nowActive, awake, enable, disable);
}

// Updates the active flags of the subtree first, collecting the affected components, and runs
// callbacks after that, so callbacks never run in the middle of the tree walk.
void World::activeChanged(SceneObject* object) {
    bool nowActive =
        object->activeSelf_ && (!object->parent_ || object->parent_->activeInHierarchy_);
    // A callback may toggle another object and re-enter this method, so each nesting level has its
    // own lists. They sit behind unique_ptr, so the outer level's reference stays valid when a
    // nested call grows the vector.
    if (activationDepth_ == activationScratch_.size())
        activationScratch_.push_back(std::make_unique<ActivationScratch>());
    ActivationScratch& scratch = *activationScratch_[activationDepth_];
    // Lowers the depth again on every way out, including the early return during a build.
    struct Depth {
        size_t& depth;
        ~Depth() { --depth; }
    } depth{++activationDepth_};
    auto& [awake, enable, disable, refs] = scratch;
    awake.clear();
    enable.clear();
    disable.clear();
    refs.clear();
    collectActivation(object, nowActive, awake, enable, disable);
    // The flags are now right for endBuild, which runs the callbacks itself.
    if (building_ > 0) return;
    if (nowActive) {
        // All awakes of the subtree run before the first onEnable, so onEnable can use neighbours
        // that are already awoken.
        for (auto* c : awake) refs.emplace_back(c);
        for (auto& r : refs)
            if (r) runAwake(r.get());
        refs.clear();
        for (auto* c : enable) refs.emplace_back(c);
        for (auto& r : refs)
            if (r) runEnable(r.get());
    } else {
        // An onDisable may delete a component further on in the list; its Ref is then empty and is
        // skipped.
        for (auto* c : disable) refs.emplace_back(c);
        for (auto& r : refs) {
            if (!r) continue;
            runDisable(r.get());
            // Routines end when their object is deactivated; delayed calls keep running.
            scheduler_.stopAll(r.get());
        }
    }
}

void World::reparented(SceneObject* object, SceneObject* /*oldParent*/) {
    bool nowActive =
        object->activeSelf_ && (!object->parent_ || object->parent_->activeInHierarchy_);
    // Compares the state the new parent implies with the stored one. Moving an active object under
    // an inactive parent gives false against true, so its subtree is disabled; a move between
    // active parents triggers no callbacks.
    if (nowActive != object->activeInHierarchy_) activeChanged(object);
}

void World::beginBuild() {
    ++building_;
}

void World::endBuild() {
    // Builds nest; the outermost endBuild alone runs the callbacks.
    if (--building_ > 0) return;
    std::vector<Ref<Component>> built;
    built.reserve(builtComponents_.size());
    for (auto* c : builtComponents_) built.emplace_back(c);
    // Emptied before the callbacks run, since an awake may open a build of its own that fills the
    // list again.
    builtComponents_.clear();
    for (auto& r : built)
        if (r && r->object_->activeInHierarchy()) runAwake(r.get());
    for (auto& r : built)
        if (r) runEnable(r.get());
}

void World::flushStarts() {
    // start may enable further components, which append to pendingStart_. The index and the size
    // read anew on each pass survive reallocation and start the newcomers in the same flush.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        // Cleared even if the component is skipped as disabled, so that enabling it again queues
        // it again.
        c->startQueued_ = false;
        if (c->started_ || !c->enabledCalled_ || c->destroyed_) continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

// --- ticks -----------------------------------------------------------------------------------

void World::subscribe(Component* c) {
    // Enters the component in all three tick lists. tickIndex_ is its slot in each, or negative
    // when absent, and the check keeps it to one entry per list.
    for (int k = 0; k < 3; ++k) {
        if (c->tickIndex_[k] >= 0) continue;
        c->tickIndex_[k] = int32_t(ticks_[k].items.size());
        ticks_[k].items.push_back(c);
        ++ticks_[k].live;
    }
}

void World::unsubscribeTick(Component* c, TickKind kind) {
    int k = int(kind);
    int32_t index = c->tickIndex_[k];
    if (index < 0) return;
    // The slot is emptied, not erased, because dispatch may be walking this list. Removing the
    // second of three leaves slots 0 and 2 in use until compact moves the last to slot 1.
    ticks_[k].items[size_t(index)] = nullptr;
    ticks_[k].holes = true;
    --ticks_[k].live;
    c->tickIndex_[k] = -1;
}

void World::unsubscribeAll(Component* c) {
    for (int k = 0; k < 3; ++k) unsubscribeTick(c, TickKind(k));
}

// Closes the gaps in place, keeps the tick order and rewrites the index of each component kept. It
// must not run during a dispatch, which would then skip or repeat components.
void World::compact(TickList& list, TickKind kind) {
    if (!list.holes) return;
    size_t out = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        c->tickIndex_[int(kind)] = int32_t(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = false;
}

void World::dispatch(TickKind kind) {
    auto& items = ticks_[int(kind)].items;
    // Fixed at the start: components subscribed during this pass land beyond n and get their first
    // tick in a later pass.
    const size_t n = items.size();
    constexpr size_t kAhead = 8;  // components are scattered on the heap: fetch a few ahead
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(items[i + kAhead]);
        Component* c = items[i];
        // Skips emptied slots and components that are enabled but whose start has not run yet.
        if (!c || !c->started_) continue;
        switch (kind) {
            case TickKind::Frame:
                c->update();
                break;
            case TickKind::Physics:
                c->fixedUpdate();
                break;
            case TickKind::Late:
                c->lateUpdate();
                break;
        }
    }
}

void World::step(float realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realSeconds;
    time_.unscaledTime += realSeconds;
    // The cap applies before the scale. With a maximum of 0.1 and a scale of 0.5, a 0.3 s frame
    // advances game time by 0.05, while unscaledTime gains the full 0.3.
    float delta = std::min(realSeconds, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = delta;
    time_.time += delta;

    // What other threads handed over since the last frame runs first.
    mainThread_->drain();
    flushStarts();
    fixedAccumulator_ += delta;
    physicsTicksLastFrame_ = 0;
    const double fixed = time_.fixedDeltaTime;
    // With a fixed step of 0.02 and 0.05 accumulated, two ticks run and 0.01 carries over. The
    // small tolerance counts a step that rounding left just short. A fixed step of zero or less
    // disables the loop, which would otherwise never end.
    while (fixed > 0 && fixedAccumulator_ + 1e-7 >= fixed) {
        fixedAccumulator_ -= fixed;
        time_.fixedTime += fixed;
        time_.inFixedStep = true;
        flushStarts();
        dispatch(TickKind::Physics);
        for (auto& s : systems_) s->fixedStep(time_.fixedDeltaTime);
        time_.inFixedStep = false;
        ++physicsTicksLastFrame_;
    }
    // The tolerance can leave a tiny negative remainder.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // Starts are flushed before every dispatch, so a component enabled in one phase starts before
    // the next phase ticks it.
    flushStarts();
    dispatch(TickKind::Frame);
    scheduler_.update();
    for (auto& s : systems_) s->frameUpdate();

    flushStarts();
    dispatch(TickKind::Late);
    for (auto& s : systems_) s->lateUpdate();

    processDestroys();
    // Comes after processDestroys, so slots emptied by destruction are closed in the same frame.
    for (int k = 0; k < 3; ++k) compact(ticks_[k], TickKind(k));
    if (scenePending_) {
        // The request is taken before building, so a loadScene called by the new scene's callbacks
        // is kept for the end of the next frame.
        scenePending_ = false;
        std::string name = std::move(pendingScene_);
        buildScene(name);
    }
    if (!asyncLoads_.empty()) advanceAsyncLoads();
}

// --- destruction -----------------------------------------------------------------------------

void World::processDestroys() {
    // onDisable and onDestroy may request more destruction, which is handled in another round. The
    // limit stops objects that keep spawning doomed ones; what remains waits for the next frame.
    for (int round = 0; round < 16; ++round) {
        if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) return;
        // Taking the queue over lets callbacks add to the member without disturbing this loop.
        auto components = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& r : components) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            runDisable(c);
            scheduler_.stopAll(c);
            scheduler_.cancelInvokes(c);
            // Set before onDestroy, so a destroy call for this component from inside it is
            // ignored.
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
            for (auto& s : systems_) s->onComponentDestroyed(*c);
            // Reads destroyed_ through raw pointers, so it has to run before the erase below frees
            // the component.
            forgetBuilt();
            auto& list = c->object_->components_;
            auto it =
                std::find_if(list.begin(), list.end(),
                             [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objects = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        // The Ref is empty if the object already went as part of an earlier subtree.
        for (auto& r : objects)
            if (SceneObject* o = r.get()) deleteObject(o);
    }
}

static void collectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
    // Parents come before their children, so walking the result backwards meets children first.
    out.push_back(o);
    for (auto* c : o->children()) collectSubtree(c, out);
}

// Works in stages over the whole subtree: disable all components, destroy them, tell the systems,
// then free the memory. During onDisable and onDestroy the subtree's objects therefore still
// exist.
void World::deleteObject(SceneObject* object) {
    std::vector<SceneObject*> subtree;
    collectSubtree(object, subtree);
    std::vector<Ref<Component>> comps;
    for (auto* o : subtree) {
        o->pendingDestroy_ = true;
        for (auto& c : o->components_) comps.emplace_back(c.get());
    }
    for (auto& r : comps)
        if (r) runDisable(r.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->destroyed_) continue;
        scheduler_.stopAll(c);
        scheduler_.cancelInvokes(c);
        c->destroyed_ = true;
        if (c->awoken_) c->onDestroy();
        for (auto& s : systems_) s->onComponentDestroyed(*c);
    }
    for (auto* o : subtree)
        for (auto& s : systems_) s->onObjectDestroyed(*o);
    forgetBuilt();
    // Detach the subtree root, then free children before parents.
    auto& siblings = object->parent_ ? object->parent_->children_ : roots_;
    // Searches from the back because tear-down deletes the last root first. next(at).base() turns
    // the reverse iterator into a forward one to the same element.
    auto at = std::find(siblings.rbegin(), siblings.rend(), object);
    if (at != siblings.rend()) siblings.erase(std::next(at).base());
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        // A callback may have enabled a component again after its disable pass; the tick lists
        // must not keep a pointer to it.
        for (auto& c : o->components_) unsubscribeAll(c.get());
        size_t index = o->worldIndex_;
        if (index < objects_.size() && objects_[index].get() == o) {
            // Fills the gap with the last object: removing slot 1 of 5 moves slot 4 there and sets
            // its index to 1. Order in objects_ carries no meaning.
            std::swap(objects_[index], objects_.back());
            objects_[index]->worldIndex_ = index;
            objects_.pop_back();
        }
    }
}

void World::forgetBuilt() {
    // A component deleted while a build is open (a refused template) must not be awoken later.
    if (!builtComponents_.empty())
        std::erase_if(builtComponents_, [](const Component* c) { return c->destroyed_; });
}

Services& World::services() {
    // One instance shared by every world without services, so a value written through the
    // reference shows up in all of them.
    static Services none;
    return services_ ? *services_ : none;
}

// --- scenes ----------------------------------------------------------------------------------

void World::loadScene(const std::string& name) {
    // One request is held; a second one before the end of the frame replaces it.
    pendingScene_ = name;
    scenePending_ = true;
}

void World::loadScene(int index) {
    if (index < 0 || size_t(index) >= sceneList_.size()) {
        log::error("scene number " + std::to_string(index) + " is not in the scene list");
        return;
    }
    loadScene(sceneList_[size_t(index)]);
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(const std::string& name,
                                                          bool allowSceneActivation) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->allowSceneActivation = allowSceneActivation;
    // The list shares ownership, so the load goes on even if the caller drops the handle.
    asyncLoads_.push_back(op);
    return op;
}

void World::advanceAsyncLoads() {
    // Prepare what was asked for; activate the oldest prepared load that is allowed to.
    std::shared_ptr<SceneLoadOperation> activate;
    for (auto& op : asyncLoads_) {
        if (!op->prepared_ && !op->done_) {
            op->build_ = sceneBuilder_ ? sceneBuilder_(op->name_) : nullptr;
            if (!op->build_) {
                if (!sceneBuilder_)
                    log::error("no scene builder is set; cannot load scene \"" + op->name_ + "\"");
                log::error("scene \"" + op->name_ +
                           "\" could not be loaded; the running scene stays");
                op->failed_ = true;
                op->done_ = true;
                continue;
            }
            // Prepared this frame: the earliest activation is at the end of the next one.
            op->prepared_ = true;
            continue;
        }
        // The first match wins. A load that is held back does not block a later one that is
        // allowed.
        if (!activate && op->prepared_ && !op->done_ && op->allowSceneActivation) activate = op;
    }
    // Taken off the list before activation, whose callbacks may start new loads and append to it.
    std::erase_if(asyncLoads_, [&](const std::shared_ptr<SceneLoadOperation>& op) {
        return op->done_ || op == activate;
    });
    if (!activate) return;
    auto build = std::move(activate->build_);
    activate->build_ = nullptr;
    activateScene(activate->name_, build);
    activate->done_ = true;
}

bool World::loadSceneNow(const std::string& name) {
    return buildScene(name);
}

int World::activeSceneIndex() const {
    // A scene loaded by name need not be in the list, which gives -1; a name listed twice gives
    // its first position.
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == activeScene_) return int(i);
    return -1;
}

void World::unloadScene() {
    std::vector<Ref<Component>> comps;
    for (auto* r : roots_) {
        if (r->persistent_) continue;
        std::vector<SceneObject*> subtree;
        collectSubtree(r, subtree);
        for (auto* o : subtree)
            for (auto& c : o->components_)
                if (c->awoken_) comps.emplace_back(c.get());
    }
    // All awoken components hear of the unload before anything is deleted, so they can still reach
    // each other.
    for (auto& r : comps)
        if (r) r->onSceneUnload();
    for (auto& s : systems_) s->onSceneUnload();
    // Gathered after the callbacks, which may have added roots or made some persistent.
    std::vector<SceneObject*> doomed;
    for (auto* r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) deleteObject(*it);
    // Drops queued starts of deleted components; those of persistent objects stay queued.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Component>& r) { return !r; }),
                        pendingStart_.end());
}

bool World::buildScene(const std::string& name) {
    if (!sceneBuilder_) {
        log::error("no scene builder is set; cannot load scene \"" + name + "\"");
        return false;
    }
    // Prepares the new scene before the old one is touched, so a failure leaves the running scene
    // intact.
    auto build = sceneBuilder_(name);
    if (!build) {
        log::error("scene \"" + name + "\" could not be loaded; the running scene stays");
        return false;
    }
    activateScene(name, build);
    return true;
}

void World::activateScene(const std::string& name, const std::function<void(World&)>& build) {
    unloadScene();
    // Set before the trace event, because activeSceneIndex looks this name up.
    activeScene_ = name;
    ++sceneLoads_;
    traceEvent("scene_load", [&] {
        return nlohmann::json{{"name", name}, {"index", activeSceneIndex()}};
    });
    beginBuild();
    build(*this);
    for (auto& s : systems_) s->onSceneBuilt();
    endBuild();
}

// --- application -----------------------------------------------------------------------------

static void collectAwoken(const std::vector<SceneObject*>& roots,
                          std::vector<Ref<Component>>& out) {
    for (auto* r : roots) {
        std::vector<SceneObject*> subtree;
        collectSubtree(r, subtree);
        for (auto* o : subtree)
            if (o->activeInHierarchy())
                for (auto& c : o->components())
                    if (c->started() || c->isActiveAndEnabled()) out.emplace_back(c.get());
    }
}

void World::applicationPause(bool paused) {
    std::vector<Ref<Component>> comps;
    collectAwoken(roots_, comps);
    for (auto& r : comps)
        if (r) r->onApplicationPause(paused);
}

void World::applicationQuit() {
    if (quitting_) return;
    // A second quit call, or one made from a quit callback, returns at once.
    quitting_ = true;
    std::vector<Ref<Component>> comps;
    collectAwoken(roots_, comps);
    for (auto& r : comps)
        if (r) r->onApplicationQuit();
    unloadScene();
    // unloadScene spared the persistent objects; these go now, all marked first as in the
    // destructor.
    for (auto& o : objects_) o->pendingDestroy_ = true;
    std::vector<SceneObject*> rest = roots_;
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) deleteObject(*it);
}

}  // namespace engine
