/*
 * Finds the registered sprite for an image and works out which string, line breaks and font size a
 * text element is drawn with. For text, layout() takes the translated string from shown(), then
 * either shrinks it as it stands through fittedFontSize() or breaks it with wrapText(), which
 * handles one newline-separated paragraph at a time. Sprite ids, translations and wrapped lines
 * are cached in the element and checked against their inputs on each call, so changing a public
 * field needs no notification. Font sizes are multiplied by the text table's scale before any
 * fitting.
 */
#include "engine/ui/graphics.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text_table.h"

namespace engine::ui {

render::SpriteId Image::resolveSprite(const render::SpriteRegistry* sprites) {
    if (sprite.empty() || !sprites) return render::kNoSprite;
    // A found id is kept until the name or registry pointer changes; a miss is also retried when
    // the registry's size changes, so a sprite registered late is still picked up.
    const bool stale = !resolved_ || resolvedIn_ != sprites || sprite != resolvedName_ ||
                       (spriteId_ == render::kNoSprite && resolvedSize_ != sprites->size());
    if (!stale) return spriteId_;
    // Must run before resolvedName_ is overwritten: retries of the same missing name then stay
    // silent, while a new name may warn again.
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

// An empty string counts as one line, and a trailing newline adds an empty last line.
int lineCount(std::string_view s) {
    return 1 + int(std::count(s.begin(), s.end(), '\n'));
}

bool isSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

/// Punctuation that never starts a line.
bool closesLine(uint32_t cp) {
    switch (cp) {
        case ',':
        case '.':
        case '!':
        case '?':
        case ':':
        case ';':
        case ')':
        case ']':
        case '%':
        case 0x3001:
        case 0x3002:
        case 0xff0c:
        case 0xff0e:
        case 0xff01:
        case 0xff1f:
        case 0xff1a:
        case 0xff1b:
        case 0xff09:
        case 0x300b:
        case 0x300d:
        case 0x300f:
        case 0x201d:
        case 0x2019:
        case 0x3011:
        case 0x2026:
        case 0xff05:
            return true;
        default:
            return false;
    }
}

/// Punctuation that never ends a line.
bool opensLine(uint32_t cp) {
    switch (cp) {
        case '(':
        case '[':
        case 0xff08:
        case 0x300a:
        case 0x300c:
        case 0x300e:
        case 0x201c:
        case 0x2018:
        case 0x3010:
        case '$':
        case 0xffe5:
            return true;
        default:
            return false;
    }
}

/// May a line end between `a` and `b` (b not a space)?
bool breakBetween(uint32_t a, uint32_t b) {
    // A space wins over the punctuation rules below, so "a )" may break before the bracket.
    if (isSpace(a)) return true;
    if (closesLine(b) || opensLine(a)) return false;
    return render::isWideCodePoint(a) || render::isWideCodePoint(b);
}

size_t skipSpaces(std::string_view s, size_t i) {
    while (i < s.size()) {
        size_t j = i;
        if (!isSpace(render::decodeUtf8(s, j))) break;
        i = j;
    }
    return i;
}

// Greedy wrapping by byte offsets. If five characters fit, "ab cd ef" overflows at 'e'; the last
// break recorded has breakEnd 5 and breakNext 6, so "ab cd" is written and the next line starts at
// "ef".
void wrapParagraph(const render::TextMeasurer& m, std::string_view p, float size, float width,
                   std::string& out) {
    size_t start = 0;
    bool first = true;
    while (start < p.size()) {
        if (!first) out += '\n';
        first = false;
        size_t breakEnd = 0, breakNext = 0;  // the last place the line may end
        size_t contentEnd = start;           // end of the line without trailing spaces
        size_t fitEnd = start;               // end of the longest prefix that fits
        uint32_t prev = 0;
        bool overflow = false;
        for (size_t i = start; i < p.size();) {
            const size_t at = i;
            const uint32_t cp = render::decodeUtf8(p, i);
            // Spaces are never measured themselves, so trailing ones cannot push a line over the
            // width.
            if (!isSpace(cp)) {
                // Recorded before measuring, so that the break just in front of the overflowing
                // character can be used too.
                if (at > start && breakBetween(prev, cp)) {
                    breakEnd = contentEnd;
                    breakNext = at;
                }
                // The first character of a line is accepted unmeasured; without this a box
                // narrower than one character would never advance.
                if (fitEnd > start && m.measureWidth(p.substr(start, i - start), size) > width) {
                    overflow = true;
                    break;
                }
                contentEnd = i;
            }
            fitEnd = i;
            prev = cp;
        }
        if (!overflow) {
            out.append(p.substr(start, contentEnd - start));
            break;
        }
        size_t end = fitEnd, next = fitEnd;  // a word longer than the line: cut it
        // With leading spaces breakEnd can equal start; using that break would write an empty
        // line, so the cut at fitEnd is taken instead.
        if (breakNext > start && breakEnd > start) {
            end = breakEnd;
            next = breakNext;
        }
        out.append(p.substr(start, end - start));
        start = skipSpaces(p, next);
    }
}

}  // namespace

// `utf8` must not view `out`, which is cleared before the text is read. Empty paragraphs add
// nothing but their newline, so blank lines survive.
void wrapText(const render::TextMeasurer& measurer, std::string_view utf8, float pixelSize,
              float width, std::string& out) {
    out.clear();
    for (size_t start = 0;;) {
        const size_t nl = utf8.find('\n', start);
        const size_t end = nl == std::string_view::npos ? utf8.size() : nl;
        wrapParagraph(measurer, utf8.substr(start, end - start), pixelSize, width, out);
        if (nl == std::string_view::npos) break;
        out += '\n';
        start = nl + 1;
    }
}

void Text::setFormatted(std::string_view pattern, std::initializer_list<std::string_view> values) {
    if (pattern != pattern_) pattern_.assign(pattern);
    values_.resize(values.size());
    size_t i = 0;
    for (std::string_view v : values) values_[i++].assign(v);
    formatTextInto(formattedFrom_, pattern_, values_.data(), values_.size());
    // `text` and formattedFrom_ are now equal; shown() relies on this to tell that the pattern
    // still applies.
    text.assign(formattedFrom_);
}

std::string_view Text::shown() const {
    const TextTable& table = TextTable::get();
    if (table.language() == 0) return text;
    if (shownGeneration_ == table.generation() && text == shownFrom_) return shown_;
    // If `text` was assigned directly since setFormatted(), it normally differs from
    // formattedFrom_, and the whole string is looked up instead of the old pattern.
    if (!pattern_.empty() && text == formattedFrom_) {
        shownValues_.resize(values_.size());
        for (size_t i = 0; i < values_.size(); ++i)
            shownValues_[i].assign(table.translate(values_[i]));
        formatTextInto(shown_,
                       table.translate(pattern_, values_.empty() ? std::string_view() : values_[0]),
                       shownValues_.data(), shownValues_.size());
    } else
        shown_.assign(table.translate(text));
    shownFrom_.assign(text);
    shownGeneration_ = table.generation();
    return shown_;
}

float Text::scaledFontSize() const {
    return fontSize * TextTable::get().textScale();
}

std::string_view Text::layout(const render::TextMeasurer& measurer, float width, float height,
                              float& size) {
    const std::string_view source = shown();
    if (!wrap) {
        size = fittedFontSize(measurer, width, height);
        return source;
    }
    const float scale = TextTable::get().textScale();
    const float fontSizeNow = fontSize * scale, minNow = minFontSize * scale;
    // Sizes are compared after scaling, so a change of text scale also forces a new wrap.
    if (wrappedBy_ == &measurer && width == wrappedWidth_ && height == wrappedHeight_ &&
        fontSizeNow == wrappedFontSize_ && bestFit == wrappedBestFit_ && minNow == wrappedMin_ &&
        source == wrappedFrom_) {
        size = wrappedSize_;
        return wrapped_;
    }
    size = fontSizeNow;
    // Keeps a minimum above the normal size from enlarging the text.
    const float lowest = std::min(minNow, fontSizeNow);
    // Each pass wraps again because a smaller size moves the breaks, and leaving only after
    // wrapping keeps wrapped_ in step with `size`. From 32 with a minimum of 10, fourteen steps of
    // 0.92 reach the minimum; the pass limit bounds the loop when the minimum is tiny or zero.
    for (int pass = 0;; ++pass) {
        wrapText(measurer, source, size, width, wrapped_);
        if (!bestFit || size <= lowest || pass >= 24) break;
        const float h = measurer.lineHeight(size) * float(lineCount(wrapped_));
        if (h <= height) break;
        size = std::max(lowest, size * 0.92f);
    }
    wrappedBy_ = &measurer;
    wrappedWidth_ = width;
    wrappedHeight_ = height;
    wrappedFontSize_ = fontSizeNow;
    wrappedBestFit_ = bestFit;
    wrappedMin_ = minNow;
    wrappedFrom_.assign(source);
    wrappedSize_ = size;
    return wrapped_;
}

// Counts only the newlines already in the string. The tighter dimension decides: at size 40, a
// width of 400 in a 300 box gives 0.75 and a height of 50 in a 30 box gives 0.6, so the next size
// is 24, or the minimum if larger.
float Text::fittedFontSize(const render::TextMeasurer& measurer, float width, float height) const {
    const float scale = TextTable::get().textScale();
    const float fontSizeNow = fontSize * scale;
    const std::string_view source = shown();
    if (!bestFit || source.empty() || fontSizeNow <= 0) return fontSizeNow;
    const float lowest = std::min(minFontSize * scale, fontSizeNow);
    const int lines = lineCount(source);
    float size = fontSizeNow;
    // Width is close to proportional to the size; a second pass corrects fonts that are not.
    for (int pass = 0; pass < 2 && size > lowest; ++pass) {
        const float w = measurer.measureWidth(source, size);
        float shrink = 1.0f;
        if (w > width && w > 0) shrink = std::min(shrink, width / w);
        const float h = measurer.lineHeight(size) * float(lines);
        if (h > height && h > 0) shrink = std::min(shrink, height / h);
        if (shrink >= 1.0f) break;
        size = std::max(lowest, size * shrink);
    }
    return size;
}

// TextAlignment lists three rows of three, so the remainder is the column and the quotient in
// vAlign() the row: MiddleRight is 5, giving Right (2) and Middle (1). Reordering the enum breaks
// both.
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
