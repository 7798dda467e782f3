// The world: owns the scene objects of the running scene and those kept across loads, runs the
// frame (physics ticks at a fixed step, frame ticks, routines, late ticks), and applies
// destruction and scene loads at the end of the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/main_thread_queue.h"
#include "engine/core/time.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scheduler.h"

namespace engine {

struct Services;

/// A scene load that prepares the scene in the background and replaces the running scene only
/// once activation is allowed (World::loadSceneAsync). The scene is prepared (checked and made
/// ready to build) at the end of the frame that asked for it; it is built at the end of the first
/// frame after that in which allowSceneActivation is true.
class SceneLoadOperation {
  public:
    /// While false, the prepared scene waits and the running scene stays.
    bool allowSceneActivation = true;

    const std::string& sceneName() const { return name_; }
    /// 0 until prepared, 0.9 while prepared and held back, 1 once the scene is active (or the
    /// load failed).
    float progress() const { return done_ ? 1.0f : (prepared_ ? 0.9f : 0.0f); }
    /// The load has ended: the scene replaced the running one, or it could not be loaded.
    bool isDone() const { return done_; }
    /// The scene could not be prepared or built; the running scene stayed.
    bool failed() const { return failed_; }

  private:
    friend class World;
    std::string name_;
    std::function<void(World&)> build_;
    bool prepared_ = false;
    bool done_ = false;
    bool failed_ = false;
};

/// An engine service stepped by the world (physics, tweens, navigation, audio...).
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    /// After the physics ticks of all components, once per fixed step.
    virtual void fixedStep(float /*dt*/) {}
    /// After the frame ticks and routines.
    virtual void frameUpdate() {}
    /// After the late ticks.
    virtual void lateUpdate() {}
    /// Before a scene object (and so its components) is deleted.
    virtual void onObjectDestroyed(SceneObject&) {}
    virtual void onComponentDestroyed(Component&) {}
    /// Before the objects of the running scene are unloaded.
    virtual void onSceneUnload() {}
    /// After a scene has been built, before its components are awoken.
    virtual void onSceneBuilt() {}
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world that is running (the last one made); game code that has no object at hand
    /// (single-instance look-ups) uses it.
    static World* current() { return current_; }
    static void setCurrent(World* world) { current_ = world; }

    // --- objects ---------------------------------------------------------------------------
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroyed at the end of the frame (children with it).
    void destroy(SceneObject* object);
    void destroy(Component* component);
    /// Deleted now; only for loaders and tear-down, never from a tick.
    void destroyImmediate(SceneObject* object);
    void dontDestroyOnLoad(SceneObject* object);
    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    /// First active object with the tag, in hierarchy order.
    SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    /// Path of names from a root ("Island/Tree 1"), active or not.
    SceneObject* find(std::string_view path) const;
    /// The enabled cameras (on active objects), in the order they were enabled; cameras add and
    /// remove themselves on enable and disable, so asking for the main camera walks no scene.
    const std::vector<Component*>& cameras() const { return cameras_; }
    void cameraEnabled(Component* camera);
    void cameraDisabled(Component* camera);
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (auto* r : roots_)
            if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // --- scenes ----------------------------------------------------------------------------
    /// Prepares a scene by name: validates it and returns the step that builds it, or an empty
    /// function (after logging why) when the scene cannot be built.
    using SceneBuilder = std::function<std::function<void(World&)>(const std::string& name)>;
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    void setSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    /// Requests a load; it takes effect at the end of the frame.
    void loadScene(const std::string& name);
    void loadScene(int index);
    /// Loads at once (start-up and tests). Returns false if the scene could not be built; the
    /// running scene is then left as it was.
    bool loadSceneNow(const std::string& name);
    /// Starts a background load (see SceneLoadOperation). Loads started earlier are handled
    /// first; one scene is activated per frame at most.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name,
                                                       bool allowSceneActivation = true);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const;
    int sceneLoadCount() const { return sceneLoads_; }
    /// While building, components are attached without lifecycle calls; endBuild runs awake on
    /// all of them, then onEnable on all of them, and queues their start.
    void beginBuild();
    void endBuild();
    bool building() const { return building_ > 0; }

    // --- the frame -------------------------------------------------------------------------
    /// Runs one frame that took `realSeconds` of real time.
    void step(float realSeconds);
    const Time& time() const { return time_; }
    Time& timeMutable() { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    float timeScale() const { return time_.timeScale; }
    void setFixedDeltaTime(float dt) { time_.fixedDeltaTime = dt; }
    RoutineScheduler& scheduler() { return scheduler_; }
    int physicsTicksLastFrame() const { return physicsTicksLastFrame_; }

    /// The application goes to the background (true) or returns (false).
    void applicationPause(bool paused);
    /// Quit notice, then the scene is torn down.
    void applicationQuit();
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // --- systems and services --------------------------------------------------------------
    template <class T, class... Args>
    T* addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        systemIndex_[typeid(T)] = raw;
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* system() const {
        auto it = systemIndex_.find(typeid(T));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// The platform services; a world without any (a bare test world) sees all of them unset.
    Services& services();
    /// Work other threads hand to the main thread; drained at the start of every step, before
    /// anything else of the frame. Producers may keep the shared handle beyond the world's life
    /// (the queue is closed when the world goes).
    MainThreadQueue& mainThread() { return *mainThread_; }
    const std::shared_ptr<MainThreadQueue>& mainThreadHandle() const { return mainThread_; }
    void setServices(Services* services) { services_ = services; }

    // --- used by scene objects and components ----------------------------------------------
    void componentAttached(Component* c);
    void setComponentEnabled(Component* c, bool enabled);
    void activeChanged(SceneObject* object);
    void unsubscribeTick(Component* c, TickKind kind);
    void reparented(SceneObject* object, SceneObject* oldParent);
    std::vector<SceneObject*>& rootsMutable() { return roots_; }

  private:
    struct TickList {
        std::vector<Component*> items;
        size_t live = 0;
        bool holes = false;
    };
    void subscribe(Component* c);
    void unsubscribeAll(Component* c);
    void runAwake(Component* c);
    void runEnable(Component* c);
    void runDisable(Component* c);
    void flushStarts();
    void dispatch(TickKind kind);
    void compact(TickList& list, TickKind kind);
    void processDestroys();
    void deleteObject(SceneObject* object);
    void forgetBuilt();
    void unloadScene();
    void collectActivation(SceneObject* o, bool nowActive, std::vector<Component*>& awake,
                           std::vector<Component*>& enable, std::vector<Component*>& disable);
    bool buildScene(const std::string& name);
    void activateScene(const std::string& name, const std::function<void(World&)>& build);
    void advanceAsyncLoads();

    Time time_;
    double fixedAccumulator_ = 0.0;
    int physicsTicksLastFrame_ = 0;
    RoutineScheduler scheduler_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> cameras_;
    TickList ticks_[3];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<SceneObject>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    std::vector<Component*> builtComponents_;
    int building_ = 0;
    /// Lists reused by activeChanged, one set per nesting level (enabling a component may
    /// activate other objects), so toggling an object allocates nothing once warm.
    struct ActivationScratch {
        std::vector<Component*> awake, enable, disable;
        std::vector<Ref<Component>> refs;
    };
    std::vector<std::unique_ptr<ActivationScratch>> activationScratch_;
    size_t activationDepth_ = 0;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
    Services* services_ = nullptr;
    std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
    SceneBuilder sceneBuilder_;
    std::vector<std::string> sceneList_;
    std::string activeScene_;
    std::string pendingScene_;
    bool scenePending_ = false;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
    int sceneLoads_ = 0;
    bool quitRequested_ = false;
    bool quitting_ = false;
    static inline World* current_ = nullptr;
};

}  // namespace engine
