/*
 * Turns UTF-8 into code points and estimates text width from them without a font. The measurer
 * walks the string through decodeUtf8(), which moves the index on by at least one byte even on bad
 * input, so the walk always ends. Each code point then adds a fixed fraction of the pixel size to
 * the current line.
 */
#include "engine/render/text_measure.h"

#include <algorithm>

namespace engine::render {

// Needs i < s.size(), as the lead byte is read unchecked.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    constexpr uint32_t kBad = 0xfffd;
    const auto b0 = uint8_t(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xe0) == 0xc0) {
        extra = 1;
        cp = b0 & 0x1f;
    } else if ((b0 & 0xf0) == 0xe0) {
        extra = 2;
        cp = b0 & 0x0f;
    } else if ((b0 & 0xf8) == 0xf0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return kBad;
    }
    // A sequence cut off by the end of the string is bad; only its lead byte is skipped.
    if (i + size_t(extra) >= s.size()) {
        ++i;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = uint8_t(s[i + size_t(k)]);
        if ((b & 0xc0) != 0x80) {
            ++i;
            return kBad;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20ac.
        cp = (cp << 6) | (b & 0x3f);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 AF gives 0x2f, below the two-byte minimum 0x80), surrogates and
    // values past the Unicode range.
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++i;
        return kBad;
    }
    i += size_t(extra) + 1;
    return cp;
}

bool isWideCodePoint(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115f) ||    // hangul jamo
           (cp >= 0x2e80 && cp <= 0xa4cf) ||    // CJK radicals .. yi
           (cp >= 0xac00 && cp <= 0xd7a3) ||    // hangul syllables
           (cp >= 0xf900 && cp <= 0xfaff) ||    // CJK compatibility ideographs
           (cp >= 0xfe30 && cp <= 0xfe4f) ||    // CJK compatibility forms
           (cp >= 0xff00 && cp <= 0xff60) ||    // full-width forms
           (cp >= 0xffe0 && cp <= 0xffe6) ||    // full-width signs
           (cp >= 0x1f300 && cp <= 0x1faff) ||  // emoji
           (cp >= 0x20000 && cp <= 0x3fffd);    // CJK extensions
}

float ApproxTextMeasurer::measureWidth(std::string_view utf8, float pixelSize) const {
    float widest = 0.0f, line = 0.0f;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = decodeUtf8(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
        } else if (cp == ' ') {
            line += 0.3f * pixelSize;
        } else {
            line += (isWideCodePoint(cp) ? 1.0f : 0.55f) * pixelSize;
        }
    }
    // The last line has no newline to close it, so it is compared here. "ab\nabc" at 10 pixels
    // gives 11 and then 16.5, so 16.5.
    return std::max(widest, line);
}

}  // namespace engine::render
