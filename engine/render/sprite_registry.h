// Named RGBA images for the interface (icons, buttons, panels). Platform-free storage: the game
// or its art code adds images (or the painters of images, run when one is first asked for),
// backends upload them and re-upload when an image's version changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::render {

using SpriteId = uint32_t;
constexpr SpriteId kNoSprite = 0xffffffffu;

/// Straight (not premultiplied) RGBA, rows top to bottom.
struct SpriteImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  ///< width * height * 4 bytes.
    /// Nine-slice border in pixels (left, top, right, bottom); used by sliced sprite draws.
    float border[4] = {0, 0, 0, 0};

    SpriteImage() = default;
    SpriteImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

class SpriteRegistry {
  public:
    /// Adds an image under `name`, or replaces the image of an existing name (same id, newer
    /// version). Returns the id.
    SpriteId add(std::string_view name, SpriteImage image);
    /// As add(), with the image painted by `paint` the first time image() is asked for it: a
    /// sprite that is never shown costs nothing, and a game starts without painting them all.
    SpriteId addPainted(std::string_view name, std::function<SpriteImage()> paint);
    /// kNoSprite if the name is unknown.
    SpriteId find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != kNoSprite; }
    /// nullptr for an unknown id. Paints the image first if it has not been yet.
    const SpriteImage* image(SpriteId id) const;
    /// Whether the image of `id` is there without painting (false for an unknown id).
    bool painted(SpriteId id) const;
    const std::string& name(SpriteId id) const;
    /// Starts at 1 and grows on every replacement; 0 for an unknown id.
    uint32_t version(SpriteId id) const;
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::string name;
        mutable SpriteImage image;
        uint32_t version = 1;
        mutable std::function<SpriteImage()> paint;  // set until the image is painted
    };
    SpriteId put(std::string_view name, SpriteImage image, std::function<SpriteImage()> paint);
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, SpriteId, Hash, std::equal_to<>> byName_;
};

}  // namespace engine::render
