#include "engine/scene/object.h"

namespace engine {
namespace {
std::vector<detail::ObjectSlot>& slots() {
    return detail::gObjectSlots;
}
constinit std::vector<uint32_t> gFreeSlots;
std::vector<uint32_t>& freeSlots() {
    return gFreeSlots;
}
}  // namespace

Object::Object() {
    auto& table = slots();
    auto& free = freeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = uint32_t(table.size());
        table.push_back({});
    }
    table[slot_].used = true;
    generation_ = table[slot_].generation;
}

Object::~Object() {
    auto& s = slots()[slot_];
    s.used = false;
    ++s.generation;
    freeSlots().push_back(slot_);
}
}  // namespace engine
