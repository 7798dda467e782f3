// The single-instance pattern of the managers.
//
//   class Build : public engine::Component, public frame::SingleInstance<Build> {
//   public:
//       static constexpr const char* kFallbackName = "Build";
//       void onEnable() override { PublishInstance(); }
//   };
//
// `instance` is the published manager; `Instance()` returns it, or, when none is published,
// makes a scene object named kFallbackName with a fresh manager and publishes that. A published
// manager whose scene object has been deleted counts as none (the reference reads as null).
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace frame {

template <class T>
class SingleInstance {
  public:
    static inline engine::Ref<T> instance;

    /// Never null while a world is running.
    static T* Instance() {
        if (T* t = instance.get()) return t;
        engine::World* world = engine::World::current();
        if (!world) {
            engine::log::error(std::string("no running world to create the fallback \"") +
                               T::kFallbackName + "\" in");
            return nullptr;
        }
        T* created = world->createObject(T::kFallbackName)->template addComponent<T>();
        instance.reset(created);
        return created;
    }

  protected:
    /// Publishes this component, replacing any earlier one (called when it is enabled).
    void PublishInstance() { instance.reset(static_cast<T*>(this)); }
};

/// First one wins: publishes `self` only if nothing (alive) is published yet.
template <class T>
bool publishIfNone(engine::Ref<T>& slot, T* self) {
    if (slot && slot.get() != self) return false;
    slot.reset(self);
    return true;
}

/// Scene-surviving single instance: the first one is published and its scene object kept across
/// scene loads; a later one destroys its own scene object. Returns whether `self` is the one.
template <class T>
bool publishPersistent(engine::Ref<T>& slot, T* self) {
    if (slot && slot.get() != self) {
        self->world().destroy(self->object());
        return false;
    }
    slot.reset(self);
    self->world().dontDestroyOnLoad(self->object());
    return true;
}

}  // namespace frame
