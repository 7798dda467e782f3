// Components: behaviour attached to a scene object, called by the world at fixed moments.
//
// Lifecycle: awake (when created, or when its object first becomes active), onEnable, start
// (once, before the first tick), then frame / physics / late ticks while active and enabled,
// onDisable, onDestroy. When a scene loads, every component is awoken before any is enabled,
// and every component is enabled before any starts.
#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class SceneObject;
class World;
class Collider;
struct Collision;

enum class TickKind : uint8_t { Frame = 0, Physics = 1, Late = 2 };

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    SceneObject* object() const { return object_; }
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }
    /// The registered type name (set by the content registry); empty for unregistered types.
    std::string_view typeName() const { return typeName_; }
    void setTypeName(std::string_view name) { typeName_ = name; }
    /// An interface component (engine::ui::UiComponent): told without a dynamic_cast by the
    /// interface's walks, which look at every component of every element each frame.
    bool isInterface() const { return interface_; }

    // --- lifecycle hooks -------------------------------------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    /// The three ticks. A component that does not override a tick is dropped from that tick's
    /// list the first time it is called, so idle components cost nothing afterwards.
    virtual void update();
    virtual void fixedUpdate();
    virtual void lateUpdate();
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    /// The component's scene is about to be unloaded (a scene load or a quit).
    virtual void onSceneUnload() {}

    // --- physics reports (delivered during the physics tick) -------------------------------
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*contact*/) {}
    virtual void onCollisionStay(const Collision& /*contact*/) {}
    virtual void onCollisionExit(const Collision& /*contact*/) {}

    // --- routines --------------------------------------------------------------------------
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool routineRunning(RoutineId id) const;
    /// Calls `call` once after `seconds` of scaled time, unless this component is destroyed.
    void invoke(std::function<void()> call, float seconds);
    void cancelInvokes();

    // --- look-ups on the own object --------------------------------------------------------
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

  protected:
    void markInterface() { interface_ = true; }

  private:
    friend class World;
    friend class SceneObject;
    friend class ContentLibrary;
    friend class RoutineScheduler;
    SceneObject* object_ = nullptr;
    World* world_ = nullptr;  // the object's world, kept here so ticks need not touch the object
    std::string_view typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
    bool startQueued_ = false;
    bool interface_ = false;
    int32_t tickIndex_[3] = {-1, -1, -1};
    // The scheduler's list of this component's routines, and its count of pending invokes.
    uint32_t routineHead_ = UINT32_MAX;
    uint32_t invokeCount_ = 0;
};

}  // namespace engine
