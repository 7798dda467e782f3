// Base of everything the engine can destroy, and weak references to it.
//
// Every live Object owns one slot of a global table; the slot's generation changes when the
// object is deleted, so a Ref<T> to a destroyed object reads as null instead of dangling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

namespace detail {
/// One entry of the table of live objects: the generation of the object in the slot.
struct ObjectSlot {
    uint32_t generation = 1;
    bool used = false;
};
/// The table, as plain data: constant-initialised and never destroyed, so it outlives every
/// object; read inline by every Ref.
struct ObjectSlotTable {
    ObjectSlot* slots = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
};
inline constinit ObjectSlotTable gObjectSlots;
}  // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    /// Gives the live object a new identity: every Ref made before reads as null from now on,
    /// as after its deletion (an object kept for reuse instead of deleted).
    void renewIdentity();
    /// Whether the object in `slot` still has generation `generation`.
    static bool isAlive(uint32_t slot, uint32_t generation) {
        const detail::ObjectSlotTable& table = detail::gObjectSlots;
        return slot < table.size && table.slots[slot].used &&
               table.slots[slot].generation == generation;
    }

  private:
    uint32_t slot_;
    uint32_t generation_;
};

/// Weak reference to an Object (scene object, component): null once the target is deleted.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (target) {
            slot_ = target->slot();
            generation_ = target->generation();
        }
    }
    T* get() const { return ptr_ && Object::isAlive(slot_, generation_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

  private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
