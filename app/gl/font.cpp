#include "app/gl/font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace app::gl {

struct Font::Info {
    stbtt_fontinfo font;
    int ascent = 0, descent = 0, lineGap = 0;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path, int faceIndex) {
    info_.reset();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.empty()) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data_.data(), faceIndex);
    if (offset < 0) return false;
    auto info = std::make_unique<Info>();
    if (!stbtt_InitFont(&info->font, data_.data(), offset)) return false;
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->lineGap);
    info_ = std::move(info);
    return true;
}

namespace {
float emScale(const stbtt_fontinfo& f, float px) {
    return stbtt_ScaleForMappingEmToPixels(&f, px);
}
}  // namespace

float Font::ascent(float px) const {
    return info_ ? float(info_->ascent) * emScale(info_->font, px) : px * 0.8f;
}
float Font::descent(float px) const {
    return info_ ? float(info_->descent) * emScale(info_->font, px) : -px * 0.2f;
}
float Font::lineHeight(float px) const {
    if (!info_) return px * 1.2f;
    return float(info_->ascent - info_->descent + info_->lineGap) * emScale(info_->font, px);
}

float Font::advance(uint32_t cp, float px) const {
    if (!info_) return px * 0.55f;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, int(cp), &adv, &lsb);
    return float(adv) * emScale(info_->font, px);
}

bool Font::hasGlyph(uint32_t cp) const {
    return info_ && stbtt_FindGlyphIndex(&info_->font, int(cp)) != 0;
}

float Font::lineWidth(std::string_view utf8, float px) const {
    float w = 0.0f;
    for (size_t i = 0; i < utf8.size();) w += advance(engine::render::decodeUtf8(utf8, i), px);
    return w;
}

SdfGlyph Font::makeSdf(uint32_t cp) const {
    SdfGlyph g;
    if (!info_) return g;
    const float scale = emScale(info_->font, kSdfSize);
    const int glyph = stbtt_FindGlyphIndex(&info_->font, int(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, glyph, &adv, &lsb);
    g.advance = float(adv) * scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bmp = stbtt_GetGlyphSDF(&info_->font, scale, glyph, kSdfPadding,
                                           uint8_t(kSdfOnEdge), kSdfPerPixel, &w, &h, &xoff, &yoff);
    if (bmp) {
        g.width = w;
        g.height = h;
        g.xOffset = float(xoff);
        g.yOffset = float(yoff);
        g.pixels.assign(bmp, bmp + size_t(w) * size_t(h));
        stbtt_FreeSDF(bmp, nullptr);
    }
    return g;
}

float FontTextMeasurer::measureWidth(std::string_view utf8, float pixelSize) const {
    float widest = 0.0f;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, font_.lineWidth(utf8.substr(start, end - start), pixelSize));
        start = end + 1;
    }
    return widest;
}

}  // namespace app::gl
