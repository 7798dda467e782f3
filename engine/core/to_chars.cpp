/*
 * Writes floating-point numbers as text into a caller's buffer, through std::to_chars where the
 * library has it and through snprintf for older libc++. In the snprintf branch the text is built
 * in a local buffer, and copyOut moves it to the caller only if it fits. NaN and infinity are
 * handled first, since the digit search and printf formats are meant for finite values.
 */
#include "engine/core/to_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

// libc++ has floating-point to_chars from version 14 on.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define DRIFTWOOD_PRINTF_TO_CHARS 1
#endif

namespace engine {

#ifdef DRIFTWOOD_PRINTF_TO_CHARS
namespace {

// Copies without a terminating zero, as std::to_chars does. A negative length, which is how
// snprintf reports failure, is returned as value_too_large along with text that does not fit, and
// nothing is written in either case.
std::to_chars_result copyOut(char* first, char* last, const char* text, int length) {
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size_t(length));
    return {first + length, std::errc()};
}

/// Non-finite values as std::to_chars writes them.
bool nonFinite(double value, const char*& text) {
    // NaN compares false with everything, so its sign has to come from signbit.
    if (std::isnan(value))
        text = std::signbit(value) ? "-nan" : "nan";
    else if (std::isinf(value))
        text = value < 0 ? "-inf" : "inf";
    else
        return false;
    return true;
}

/// The shortest round trip: the fewest significant digits that read back as the value, then
/// plain or scientific notation, whichever is shorter (plain on a tie).
template <class T>
std::to_chars_result shortest(char* first, char* last, T value, int maxDigits) {
    const char* special = nullptr;
    if (nonFinite(double(value), special))
        return copyOut(first, last, special, int(std::strlen(special)));
    char sci[64];
    int digits = 1;
    // Tries one digit more each time until the text reads back as the same T. The last count is
    // not tested: 17 digits are enough for any double and 9 for any float.
    for (; digits < maxDigits; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(value));
        if (static_cast<T>(std::strtod(sci, nullptr)) == value) break;
    }
    // Formats again because the loop can end on maxDigits without having printed that many digits.
    const int sciLength = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(value));
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    // Plain notation of the same digits: decimals only where the digits reach past the point.
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    // Large enough for both extremes: about 309 digits before the point, or about 324 decimals
    // after it.
    char plain[400];
    const int plainLength = std::snprintf(plain, sizeof plain, "%.*f", decimals, double(value));
    // 0.1 gives "1e-01" and "0.1", so plain wins; 10000 ties at five characters and stays plain;
    // 100000 becomes "1e+05".
    if (plainLength > 0 && plainLength <= sciLength)
        return copyOut(first, last, plain, plainLength);
    return copyOut(first, last, sci, sciLength);
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, double value) {
    return shortest(first, last, value, 17);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    return shortest(first, last, value, 9);
}

std::to_chars_result toChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
    const char* special = nullptr;
    if (nonFinite(value, special)) return copyOut(first, last, special, int(std::strlen(special)));
    char text[400];
    int length = 0;
    if (format == std::chars_format::fixed)
        length = std::snprintf(text, sizeof text, "%.*f", precision, value);
    else if (format == std::chars_format::scientific)
        length = std::snprintf(text, sizeof text, "%.*e", precision, value);
    else
        length = std::snprintf(text, sizeof text, "%.*g", precision, value);
    // snprintf returns the length it wanted, not what it stored, so this catches text cut off by a
    // large precision before copyOut could read past the buffer.
    if (length >= int(sizeof text)) return {last, std::errc::value_too_large};
    return copyOut(first, last, text, length);
}

#else

std::to_chars_result toChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
    return std::to_chars(first, last, value, format, precision);
}

#endif

}  // namespace engine
