/*
 * Checks how Color builds, packs, clamps and compares its four channels; ExpectChannels reads them
 * in red, green, blue, alpha order.
 */
#include <gtest/gtest.h>

#include "misc/color.h"

using qz::graphics::Color;

namespace {

void ExpectChannels(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.Red, r);
    EXPECT_EQ(c.Green, g);
    EXPECT_EQ(c.Blue, b);
    EXPECT_EQ(c.Alpha, a);
}

TEST(Color, ConstructorsAndPacking)
{
    ExpectChannels(Color(), 255, 255, 255, 255);
    ExpectChannels(Color(0xFF000000u), 0, 0, 0, 255);
    EXPECT_EQ(Color(0xFF000000u).ToARGB(), 0xFF000000u);
    ExpectChannels(Color(0x80FF0000u), 255, 0, 0, 128);
    ExpectChannels(Color(10, 20, 30), 10, 20, 30, 255);
    // The four-argument constructor takes alpha first, so 10 lands in Alpha and 20, 30, 40 in red,
    // green and blue.
    ExpectChannels(Color(10, 20, 30, 40), 20, 30, 40, 10);
    EXPECT_EQ(Color(0x12345678u).ToARGB(), 0x12345678u);
}

TEST(Color, ArithmeticClamps)
{
    // Red 200 + 100 saturates at 255 instead of wrapping, and the subtraction below stops at 0.
    ExpectChannels(Color(255, 200, 200, 200) + Color(0, 100, 0, 0), 255, 200, 200, 255);
    ExpectChannels(Color(10, 10, 10, 10) - Color(0, 20, 0, 0), 0, 10, 10, 10);
    ExpectChannels(Color(255, 255, 128, 0) * 0.5f, 127, 64, 0, 127);
    ExpectChannels(Color(255, 255, 128, 0) * 2.0f, 255, 255, 0, 255);
    ExpectChannels(Color(128, 128, 128, 128) * Color(128, 128, 128, 128), 64, 64, 64, 64);
    // White is the identity for the colour product, so 254 stays 254, which rules out a divide by
    // 256 (254 × 255 / 256 gives 253).
    ExpectChannels(Color(77, 1, 254, 100) * Color(), 1, 254, 100, 77);
    // Huge factors saturate rather than wrap the 16-bit channel.
    ExpectChannels(Color(255, 255, 255, 255) * 1e9f, 255, 255, 255, 255);
}

TEST(Color, EqualityAndWhite)
{
    EXPECT_EQ(Color(1, 2, 3, 4), Color(1, 2, 3, 4));
    EXPECT_FALSE(Color(1, 2, 3, 4) == Color(1, 2, 3, 5));
    EXPECT_TRUE(Color().IsWhite());
    EXPECT_FALSE(Color(254, 255, 255, 255).IsWhite());
    Color negative;
    negative.Blue = -1;
    // A Blue of -1 packs as 0xFF, so packing keeps the low byte rather than clamping to 0.
    EXPECT_EQ(negative.ToARGB(), 0xFFFFFFFFu);
}

} // namespace
