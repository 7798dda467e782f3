#include "frame/so_utility.h"

#include <locale.h>

#include <cwctype>

namespace frame {

namespace {

// Upper case of one character by the Unicode case rules. The process locale may be the plain
// "C" one, which knows the case of ASCII letters only, so a UTF-8 character set is used here.
char32_t toUpper(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (utf8) return char32_t(towupper_l(wint_t(c), utf8));
    return char32_t(std::towupper(wint_t(c)));
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string SO_Utility::FirstCharToUpper(const char* input) {
    if (!input) throw ArgumentNullException("input");
    return FirstCharToUpper(std::string_view(input));
}

std::string SO_Utility::FirstCharToUpper(std::string_view input) {
    if (input.empty()) throw ArgumentException("input cannot be empty", "input");
    const auto lead = static_cast<unsigned char>(input[0]);
    size_t n = sequenceLength(lead);
    if (n > input.size()) n = 1;
    char32_t c = n == 1 ? lead : char32_t(lead & (0x7F >> n));
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(input[i]);
        if ((b & 0xC0) != 0x80) {  // not a well-formed sequence: leave the text as it is
            return std::string(input);
        }
        c = (c << 6) | (b & 0x3F);
    }
    std::string out;
    out.reserve(input.size() + 2);
    if ((n == 1 && lead >= 0x80) || n == 4)
        // A stray byte stays; so does a character outside the basic plane, which takes two
        // 16-bit units of the text and is therefore not one character of it.
        out.append(input.substr(0, n));
    else
        appendUtf8(out, toUpper(c));
    out.append(input.substr(n));
    return out;
}

}  // namespace frame
