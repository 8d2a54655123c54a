#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "misc/number_parse.h"

using qz::misc::ParseIntClamped;
using qz::misc::ParseIntWrapping;

namespace {

struct Case {
    const char* text;
    int base;
    int32_t wrapping;
    int32_t clamped;
    size_t used; // characters taken by the number (0: none, end stays at the text)
};

const Case kCases[] = {
    // Plain numbers, signs and white space as strtoll reads them.
    {"0", 10, 0, 0, 1},
    {"42", 10, 42, 42, 2},
    {"-42", 10, -42, -42, 3},
    {"+42", 10, 42, 42, 3},
    {" \t\n\r\f\v7", 10, 7, 7, 7},
    {"12abc", 10, 12, 12, 2},
    {"5 6", 10, 5, 5, 1},
    {"1.9", 10, 1, 1, 1},
    {"007", 10, 7, 7, 3},
    // No number: 0, and nothing used.
    {"", 10, 0, 0, 0},
    {"abc", 10, 0, 0, 0},
    {"-", 10, 0, 0, 0},
    {"+-5", 10, 0, 0, 0},
    {"- 5", 10, 0, 0, 0},
    {"0x10", 10, 0, 0, 1}, // base 10 reads the "0" only
    // The 32-bit edges.
    {"2147483647", 10, INT32_MAX, INT32_MAX, 10},
    {"-2147483648", 10, INT32_MIN, INT32_MIN, 11},
    {"2147483648", 10, INT32_MIN, INT32_MAX, 10},
    {"-2147483649", 10, INT32_MAX, INT32_MIN, 11},
    {"4294967295", 10, -1, INT32_MAX, 10}, // a packed colour written unsigned
    {"4294967296", 10, 0, INT32_MAX, 10},
    {"4294967297", 10, 1, INT32_MAX, 10},
    {"-4294967295", 10, 1, INT32_MIN, 11},
    {"123456789012", 10, int32_t(0xBE991A14), INT32_MAX, 12},
    // Beyond 64 bits the value first saturates there (all bits set below the sign, low word -1).
    {"9223372036854775807", 10, -1, INT32_MAX, 19},
    {"99999999999999999999999", 10, -1, INT32_MAX, 23},
    {"-99999999999999999999999", 10, 0, INT32_MIN, 24},
    // Base 0: C prefixes.
    {"0x1F", 0, 31, 31, 4},
    {"-0x10", 0, -16, -16, 5},
    {"017", 0, 15, 15, 3},
    {"08", 0, 0, 0, 1},
    {"0xFFFFFFFF", 0, -1, INT32_MAX, 10},
    {"19", 0, 19, 19, 2},
};

} // namespace

TEST(NumberParse, TableOfTexts)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" base " << c.base);
        const char* end = nullptr;
        EXPECT_EQ(ParseIntWrapping(c.text, &end, c.base), c.wrapping);
        EXPECT_EQ(end, c.text + (c.used ? c.used : 0));
        end = nullptr;
        EXPECT_EQ(ParseIntClamped(c.text, &end, c.base), c.clamped);
        EXPECT_EQ(end, c.text + (c.used ? c.used : 0));
        if (c.base == 10) { // the defaults
            EXPECT_EQ(ParseIntWrapping(c.text), c.wrapping);
            EXPECT_EQ(ParseIntClamped(c.text), c.clamped);
        }
    }
}

TEST(NumberParse, NullTextReadsZero)
{
    const char* end = "not touched";
    EXPECT_EQ(ParseIntWrapping(nullptr, &end), 0);
    EXPECT_EQ(end, nullptr);
    end = "not touched";
    EXPECT_EQ(ParseIntClamped(nullptr, &end), 0);
    EXPECT_EQ(end, nullptr);
}

// What callers that keep a narrower field get from the wrapping reader: the cast of the whole
// value, as the texture descriptions' 8- and 16-bit fields always had.
TEST(NumberParse, NarrowerFieldsWrapFurther)
{
    struct Narrow {
        const char* text;
        uint8_t u8;
        int16_t i16;
        uint16_t u16;
    };
    const Narrow cases[] = {
        {"255", 255, 255, 255},
        {"256", 0, 256, 256},
        {"-1", 255, -1, 65535},
        {"65536", 0, 0, 0},
        {"70000", 112, 4464, 4464},
        {"4294967295", 255, -1, 65535},
        {"99999999999999999999", 255, -1, 65535},
    };
    for (const Narrow& c : cases) {
        const int32_t v = ParseIntWrapping(c.text);
        EXPECT_EQ(uint8_t(v), c.u8) << c.text;
        EXPECT_EQ(int16_t(v), c.i16) << c.text;
        EXPECT_EQ(uint16_t(v), c.u16) << c.text;
    }
}

TEST(NumberParse, DoublesReadAsTheCLocaleReadsThem)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},          {"  -2.25e2xyz", -225},   {"+.5", 0.5},   {"0x1p4", 16},       {"0X10", 16},
        {"1,5", 1},            {"abc", 0},               {"", 0},        {"--1", 0},          {"\t\n 7", 7},
        {"1e-400", 0},         {"0x", 0},                {"5.", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::misc::ParseDoubleC(c.text), c.value) << c.text;
    EXPECT_EQ(qz::misc::ParseDoubleC(nullptr), 0);
    EXPECT_TRUE(std::isinf(qz::misc::ParseDoubleC("1e999")));
    EXPECT_TRUE(std::isinf(qz::misc::ParseDoubleC("-inf")));
    EXPECT_TRUE(std::isnan(qz::misc::ParseDoubleC("nan")));
}
