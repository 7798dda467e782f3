#include "engine/ui/graphics.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace engine::ui {

render::SpriteId Image::resolveSprite(const render::SpriteRegistry* sprites) {
    if (sprite.empty() || !sprites) return render::kNoSprite;
    const bool stale = !resolved_ || resolvedIn_ != sprites || sprite != resolvedName_ ||
                       (spriteId_ == render::kNoSprite && resolvedSize_ != sprites->size());
    if (!stale) return spriteId_;
    if (sprite != resolvedName_) warned_ = false;
    resolved_ = true;
    resolvedIn_ = sprites;
    resolvedSize_ = sprites->size();
    resolvedName_ = sprite;
    spriteId_ = sprites->find(sprite);
    if (spriteId_ == render::kNoSprite && !quietFallback_ && !warned_) {
        warned_ = true;
        log::warning((object() ? object()->path() : std::string("?")) + ": Image: sprite \"" +
                     sprite + "\" is not registered; drawing a plain rectangle");
    }
    return spriteId_;
}

namespace {

int lineCount(std::string_view s) {
    return 1 + int(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

float Text::fittedFontSize(const render::TextMeasurer& measurer, float width, float height) const {
    if (!bestFit || text.empty() || fontSize <= 0) return fontSize;
    const float lowest = std::min(minFontSize, fontSize);
    const int lines = lineCount(text);
    float size = fontSize;
    // Width is close to proportional to the size; a second pass corrects fonts that are not.
    for (int pass = 0; pass < 2 && size > lowest; ++pass) {
        const float w = measurer.measureWidth(text, size);
        float shrink = 1.0f;
        if (w > width && w > 0) shrink = std::min(shrink, width / w);
        const float h = measurer.lineHeight(size) * float(lines);
        if (h > height && h > 0) shrink = std::min(shrink, height / h);
        if (shrink >= 1.0f) break;
        size = std::max(lowest, size * shrink);
    }
    return size;
}

render::HAlign Text::hAlign() const {
    switch (int(alignment) % 3) {
        case 0:
            return render::HAlign::Left;
        case 1:
            return render::HAlign::Center;
        default:
            return render::HAlign::Right;
    }
}

render::VAlign Text::vAlign() const {
    switch (int(alignment) / 3) {
        case 0:
            return render::VAlign::Top;
        case 1:
            return render::VAlign::Middle;
        default:
            return render::VAlign::Bottom;
    }
}

}  // namespace engine::ui
