/*
 * Hands each object a slot in the global table and recycles slots through a free list. A slot's
 * generation rises whenever its object dies or renews its identity, which is how a Ref tells an
 * old target from a new one in the same slot.
 */
#include "engine/scene/object.h"

#include <cstdlib>
#include <new>

namespace engine {
namespace {
constinit std::vector<uint32_t>* gFreeSlots = nullptr;

std::vector<uint32_t>& freeSlots() {
    // Made on first use and never destroyed: objects may go after static destructors ran.
    if (!gFreeSlots) gFreeSlots = new std::vector<uint32_t>();
    return *gFreeSlots;
}

uint32_t newSlot() {
    detail::ObjectSlotTable& t = detail::gObjectSlots;
    if (t.size == t.capacity) {
        const uint32_t capacity = t.capacity ? t.capacity * 2 : 1024;
        auto* grown = static_cast<detail::ObjectSlot*>(
            std::realloc(t.slots, sizeof(detail::ObjectSlot) * capacity));
        // The table is still intact here, because a failed realloc keeps the old block.
        if (!grown) throw std::bad_alloc();
        t.slots = grown;
        t.capacity = capacity;
    }
    // Memory added by realloc is uninitialised, so the slot gets its starting generation here.
    t.slots[t.size] = detail::ObjectSlot{};
    return t.size++;
}
}  // namespace

Object::Object() {
    auto& free = freeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = newSlot();
    }
    detail::ObjectSlot& s = detail::gObjectSlots.slots[slot_];
    s.used = true;
    generation_ = s.generation;
}

void Object::renewIdentity() {
    detail::ObjectSlot& s = detail::gObjectSlots.slots[slot_];
    ++s.generation;
    generation_ = s.generation;
}

Object::~Object() {
    detail::ObjectSlot& s = detail::gObjectSlots.slots[slot_];
    s.used = false;
    // Raised before the slot is reused: a Ref holding generation 1 fails against the next object,
    // which takes 2.
    ++s.generation;
    freeSlots().push_back(slot_);
}
}  // namespace engine
