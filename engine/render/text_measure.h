// Text width measurement for interface layout, and UTF-8 decoding shared by text code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::render {

/// Decodes the code point starting at `i` and advances `i` past it. Malformed bytes decode as
/// U+FFFD and advance by one byte.
uint32_t decodeUtf8(std::string_view s, size_t& i);
/// CJK ideographs, kana, hangul and full-width forms: glyphs about one em wide.
bool isWideCodePoint(uint32_t cp);

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    /// Width in pixels of the widest line of `utf8` ('\n' separates lines) at `pixelSize`.
    virtual float measureWidth(std::string_view utf8, float pixelSize) const = 0;
    /// Distance between baselines of consecutive lines.
    virtual float lineHeight(float pixelSize) const { return pixelSize * 1.2f; }
};

/// Approximation without a font: 0.55 em per narrow glyph, 1 em per wide glyph, 0.3 em per
/// space.
class ApproxTextMeasurer final : public TextMeasurer {
  public:
    float measureWidth(std::string_view utf8, float pixelSize) const override;
};

}  // namespace engine::render
