#include "engine/render/sprite_registry.h"

#include <utility>

namespace engine::render {

SpriteId SpriteRegistry::add(std::string_view name, SpriteImage image) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        Entry& e = entries_[it->second];
        e.image = std::move(image);
        ++e.version;
        return it->second;
    }
    const auto id = SpriteId(entries_.size());
    entries_.push_back(Entry{std::string(name), std::move(image), 1});
    byName_.emplace(std::string(name), id);
    return id;
}

SpriteId SpriteRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? kNoSprite : it->second;
}

const SpriteImage* SpriteRegistry::image(SpriteId id) const {
    return id < entries_.size() ? &entries_[id].image : nullptr;
}

const std::string& SpriteRegistry::name(SpriteId id) const {
    static const std::string none;
    return id < entries_.size() ? entries_[id].name : none;
}

uint32_t SpriteRegistry::version(SpriteId id) const {
    return id < entries_.size() ? entries_[id].version : 0;
}

}  // namespace engine::render
