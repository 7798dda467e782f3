// Floating-point std::to_chars, also where the standard library lacks it (the browser build's
// libc++ before 14): the same text, through snprintf there. Integers go to std::to_chars as is.
#pragma once

#include <charconv>

namespace engine {

/// Shortest text that reads back as `value` (as std::to_chars(first, last, value)).
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);
/// As std::to_chars(first, last, value, format, precision) for fixed or general.
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format format,
                             int precision);

}  // namespace engine
