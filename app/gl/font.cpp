/*
 * Reads a font file into memory and answers metric, width and glyph bitmap questions from it
 * through stb_truetype. Metrics are kept in font units and scaled to the asked pixel size on each
 * call; without a loaded font they fall back to fixed fractions of that size, so layout still gets
 * plausible numbers. Glyph bitmaps are made by rasterising, running a distance transform in both
 * directions and packing the signed result into bytes.
 */
#include "app/gl/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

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
    // The parsed font keeps pointers into data_, so it is dropped before data_ is resized. Any
    // failure after this leaves the object without a font, even if one was loaded before.
    info_.reset();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    data_.resize(size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data_.data()), size)) return false;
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
    // The descent is negative, so subtracting it adds its size: 900, -200 and a gap of 50 give
    // 1150 font units.
    return float(info_->ascent - info_->descent + info_->lineGap) * emScale(info_->font, px);
}

float Font::advance(uint32_t cp, float px) const {
    if (!info_) return px * 0.55f;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, int(cp), &adv, &lsb);
    return float(adv) * emScale(info_->font, px);
}

bool Font::hasGlyph(uint32_t cp) const {
    // Index 0 is the font's own missing-glyph shape, which is why it counts as not found here,
    // while makeSdf would still draw it.
    return info_ && stbtt_FindGlyphIndex(&info_->font, int(cp)) != 0;
}

float Font::lineWidth(std::string_view utf8, float px) const {
    float w = 0.0f;
    for (size_t i = 0; i < utf8.size();) w += advance(engine::render::decodeUtf8(utf8, i), px);
    return w;
}

namespace {

// Stands for no source cell. It must stay finite, because infinity minus infinity in the parabola
// intersections would give NaN.
constexpr double kFar = 1e20;

/// One-dimensional squared distance transform (Felzenszwalb and Huttenlocher).
void distance1d(const double* f, int n, double* d, int* v, double* z) {
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        double s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * (q - v[k]));
        // Drops parabolas that the new one hides. The first is never dropped: with values from 0
        // to 1e20, s is at lowest -1e20 / 2, still above z[0].
        while (s <= z[k]) {
            --k;
            s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = double(q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

/// Squared distance from every cell to the nearest cell where `grid` is 0 (in place).
void distance2d(std::vector<double>& grid, int w, int h) {
    const auto n = size_t(std::max(w, h));
    // One more entry in z than cells, since n parabolas have n + 1 boundaries.
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
        distance1d(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
    }
    // The row pass takes the column results as its input, which turns two one-dimensional passes
    // into true two-dimensional squared distances.
    for (int y = 0; y < h; ++y) {
        double* row = &grid[size_t(y) * size_t(w)];
        std::copy(row, row + w, f.begin());
        distance1d(f.data(), w, d.data(), v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, row);
    }
}

}  // namespace

SdfGlyph Font::makeSdf(uint32_t cp) const {
    SdfGlyph g;
    if (!info_) return g;
    const stbtt_fontinfo& font = info_->font;
    const int glyph = stbtt_FindGlyphIndex(&font, int(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&font, glyph, &adv, &lsb);
    g.advance = float(adv) * emScale(font, kSdfSize);
    if (stbtt_IsGlyphEmpty(&font, glyph)) return g;

    // Rasterise at twice the size, take exact distances to the outline pixels, then average
    // down: fast enough for on-demand CJK glyphs and accurate to a fraction of a pixel.
    constexpr int kSuper = 2;
    const float scale = emScale(font, kSdfSize * kSuper);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font, glyph, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return g;
    const int pad = kSdfPadding * kSuper;
    // Rounded up to a whole number of 2 by 2 blocks for the averaging below: a box 31 wide plus 28
    // of padding is 59, which becomes 60 and a final width of 30.
    const int w2 = (x1 - x0 + 2 * pad + kSuper - 1) / kSuper * kSuper;
    const int h2 = (y1 - y0 + 2 * pad + kSuper - 1) / kSuper * kSuper;
    std::vector<unsigned char> cover(size_t(w2) * size_t(h2), 0);
    stbtt_MakeGlyphBitmap(&font, &cover[size_t(pad) * size_t(w2) + size_t(pad)], x1 - x0, y1 - y0,
                          w2, scale, scale, glyph);
    std::vector<double> toInside(cover.size()), toOutside(cover.size());
    for (size_t i = 0; i < cover.size(); ++i) {
        const bool in = cover[i] >= 128;
        toInside[i] = in ? 0.0 : kFar;
        toOutside[i] = in ? kFar : 0.0;
    }
    distance2d(toInside, w2, h2);
    distance2d(toOutside, w2, h2);
    auto signedAt = [&](size_t i) {
        // Positive inside; the outline lies half a pixel from the boundary pixel centres,
        // nudged by the pixel's coverage.
        const double c = (double(cover[i]) - 127.5) / 255.0;
        return cover[i] >= 128 ? std::sqrt(toOutside[i]) - 0.5 + c
                               : -(std::sqrt(toInside[i]) - 0.5) + c;
    };
    g.width = w2 / kSuper;
    g.height = h2 / kSuper;
    // Bitmap rows run downwards from the baseline, so a glyph standing on it has a negative
    // yOffset.
    g.xOffset = float(x0 - pad) / float(kSuper);
    g.yOffset = float(y0 - pad) / float(kSuper);
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            double sum = 0.0;
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx)
                    sum += signedAt(size_t(y * kSuper + sy) * size_t(w2) + size_t(x * kSuper + sx));
            const double dist = sum / (kSuper * kSuper) / kSuper;  // in 1x pixels
            // Two pixels inside gives 160 + 40 = 200. The byte saturates at 8 pixels outside (0)
            // and 4.75 pixels inside (255).
            const double v = double(kSdfOnEdge) + dist * double(kSdfPerPixel);
            g.pixels[size_t(y) * size_t(g.width) + size_t(x)] =
                uint8_t(std::clamp(std::lround(v), 0L, 255L));
        }
    return g;
}

float FontTextMeasurer::measureWidth(std::string_view utf8, float pixelSize) const {
    float widest = 0.0f;
    size_t start = 0;
    // The <= lets an empty text, or the empty line after a final newline, take one pass of width
    // 0; start then passes the end and the loop stops.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, font_.lineWidth(utf8.substr(start, end - start), pixelSize));
        start = end + 1;
    }
    return widest;
}

}  // namespace app::gl
