// TrueType font access for interface text: metrics, measuring and signed distance glyph
// bitmaps (stb_truetype). No GL here; GlyphAtlas in the renderer uploads the bitmaps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/text_measure.h"

namespace app::gl {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

/// A glyph as a signed distance field rendered at Font::kSdfSize pixels per em.
struct SdfGlyph {
    int width = 0, height = 0;
    float xOffset = 0, yOffset = 0;  ///< Bitmap top-left relative to the pen on the baseline.
    float advance = 0;               ///< At kSdfSize.
    std::vector<uint8_t> pixels;     ///< width * height distance values; kSdfOnEdge on the outline.
};

class Font {
  public:
    static constexpr float kSdfSize = 40.0f;      ///< Em size the distance glyphs are made at.
    static constexpr int kSdfPadding = 7;         ///< Pixels of distance kept around each glyph.
    static constexpr int kSdfOnEdge = 160;        ///< Field value on the glyph outline.
    static constexpr float kSdfPerPixel = 20.0f;  ///< Field units per pixel of distance.

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Loads a .ttf or the first face of a .ttc. Returns false if unreadable.
    bool load(const std::string& path, int faceIndex = 0);
    bool loaded() const { return info_ != nullptr; }

    /// Vertical metrics in pixels for an em of `pixelSize` (ascent up positive, descent
    /// negative).
    float ascent(float pixelSize) const;
    float descent(float pixelSize) const;
    float lineHeight(float pixelSize) const;
    float advance(uint32_t codePoint, float pixelSize) const;
    bool hasGlyph(uint32_t codePoint) const;
    /// Width of one line (no '\n' handling) at `pixelSize`.
    float lineWidth(std::string_view utf8, float pixelSize) const;
    /// Distance field for a glyph; an empty bitmap for blank glyphs such as space.
    SdfGlyph makeSdf(uint32_t codePoint) const;

  private:
    struct Info;
    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
};

/// Measures with the real font's advances.
class FontTextMeasurer final : public engine::render::TextMeasurer {
  public:
    explicit FontTextMeasurer(const Font& font) : font_(font) {}
    float measureWidth(std::string_view utf8, float pixelSize) const override;
    float lineHeight(float pixelSize) const override { return font_.lineHeight(pixelSize); }

  private:
    const Font& font_;
};

}  // namespace app::gl
