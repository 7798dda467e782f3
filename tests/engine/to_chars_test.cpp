/*
 * Checks the text engine::toChars writes for doubles and floats, and how it reports a full buffer.
 * Three helpers convert into a 64-character local buffer, expect no error, and build a string from
 * the buffer start up to the returned end pointer. The tests compare those strings with exact
 * text, so a difference in sign, exponent width or digit count fails.
 */
#include "engine/core/to_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string shortest(double v) {
    char buf[64];
    auto r = engine::toChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

std::string shortestFloat(float v) {
    char buf[64];
    auto r = engine::toChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

std::string formatted(double v, std::chars_format f, int precision) {
    char buf[64];
    auto r = engine::toChars(buf, buf + sizeof buf, v, f, precision);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// The same text as the standard's to_chars, on every standard library the game is built with.
TEST(ToChars, ShortestRoundTripTextAsTheStandardWritesIt) {
    // The shorter of plain and exponent notation wins, and a tie goes to plain: 0.0001 becomes
    // "1e-04" (5 characters against 6), while 0.001 stays "0.001" (5 against 5).
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},
                 {-0.0, "-0"},
                 {1.0, "1"},
                 {2.5, "2.5"},
                 {100.0, "100"},
                 {0.1, "0.1"},
                 {1234.5, "1234.5"},
                 {1e21, "1e+21"},
                 {1e-7, "1e-07"},
                 {0.0001, "1e-04"},
                 {0.001, "0.001"},
                 {123456789012.0, "123456789012"},
                 {0.30000000000000004, "0.30000000000000004"}};
    for (const auto& c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.value;
    EXPECT_EQ(shortestFloat(1.5f), "1.5");
    EXPECT_EQ(shortestFloat(0.1f), "0.1");
    EXPECT_EQ(shortestFloat(3.0f), "3");
    EXPECT_EQ(shortestFloat(1e10f), "1e+10");
}

TEST(ToChars, FixedAndGeneralWithPrecision) {
    EXPECT_EQ(formatted(12.345, std::chars_format::fixed, 1), "12.3");
    // The sign survives rounding to zero.
    EXPECT_EQ(formatted(-0.04, std::chars_format::fixed, 1), "-0.0");
    EXPECT_EQ(formatted(1e15, std::chars_format::fixed, 1), "1000000000000000.0");
    // General precision counts significant digits, so 3 gives 1.23, not three decimals.
    EXPECT_EQ(formatted(1234567.0, std::chars_format::general, 3), "1.23e+06");
    EXPECT_EQ(formatted(0.5, std::chars_format::general, 6), "0.5");
    EXPECT_EQ(formatted(1e-5, std::chars_format::general, 6), "1e-05");
}

TEST(ToChars, TooSmallABufferIsAnErrorNotAnOverrun) {
    // Only the first three characters are offered as the buffer; the fourth is a guard whose '#'
    // must survive both calls.
    char buf[4] = {'#', '#', '#', '#'};
    auto r = engine::toChars(buf, buf + 3, 12345.678, std::chars_format::fixed, 1);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(buf[3], '#');
    r = engine::toChars(buf, buf + 3, 0.123456);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(buf[3], '#');
}

}  // namespace
