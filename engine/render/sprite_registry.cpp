/*
 * Stores sprites in a vector whose index serves as the sprite id, plus a map from name to that
 * index. Both ways of adding go through put(), and a painter waits in its entry until image()
 * first needs the pixels. Entries are replaced in place and not erased, so an id handed out
 * earlier still finds its name.
 */
#include "engine/render/sprite_registry.h"

#include <utility>

namespace engine::render {

SpriteId SpriteRegistry::add(std::string_view name, SpriteImage image) {
    return put(name, std::move(image), nullptr);
}

SpriteId SpriteRegistry::addPainted(std::string_view name, std::function<SpriteImage()> paint) {
    return put(name, SpriteImage{}, std::move(paint));
}

SpriteId SpriteRegistry::put(std::string_view name, SpriteImage image,
                             std::function<SpriteImage()> paint) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        Entry& e = entries_[it->second];
        // Image and painter are replaced together, so a painter still pending from an earlier call
        // cannot overwrite the new image.
        e.image = std::move(image);
        e.paint = std::move(paint);
        ++e.version;
        return it->second;
    }
    const auto id = SpriteId(entries_.size());
    entries_.push_back(Entry{std::string(name), std::move(image), 1, std::move(paint)});
    byName_.emplace(std::string(name), id);
    return id;
}

SpriteId SpriteRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? kNoSprite : it->second;
}

const SpriteImage* SpriteRegistry::image(SpriteId id) const {
    if (id >= entries_.size()) return nullptr;
    const Entry& e = entries_[id];
    // Painting leaves the version alone: a sprite added once reads version 1 both before and after
    // this.
    if (e.paint) {
        e.image = e.paint();
        e.paint = nullptr;
    }
    return &e.image;
}

bool SpriteRegistry::painted(SpriteId id) const {
    return id < entries_.size() && !entries_[id].paint;
}

const std::string& SpriteRegistry::name(SpriteId id) const {
    static const std::string none;
    return id < entries_.size() ? entries_[id].name : none;
}

uint32_t SpriteRegistry::version(SpriteId id) const {
    return id < entries_.size() ? entries_[id].version : 0;
}

}  // namespace engine::render
