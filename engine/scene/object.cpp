#include "engine/scene/object.h"

namespace engine {
namespace {
struct Slot {
    uint32_t generation = 1;
    bool used = false;
};
std::vector<Slot>& slots() {
    static std::vector<Slot> table;
    return table;
}
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> list;
    return list;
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

bool Object::isAlive(uint32_t slot, uint32_t generation) {
    auto& table = slots();
    return slot < table.size() && table[slot].used && table[slot].generation == generation;
}
}  // namespace engine
