#include <gtest/gtest.h>

#include "app/full_screen_mode.h"
#include "app/window_fit.h"

namespace {

using qz::graphics::Resolution;

TEST(ScreenModes, FullScreenChoiceFromTheModeList)
{
    const qz::graphics::ResolutionsT modes = {{800, 600, true}, {1024, 768, true}, {1280, 1024, false}};
    struct Case {
        int w, h;
        bool bpp32;
        Resolution want;
    } cases[] = {
        {1024, 768, true, {1024, 768, true}},
        {768, 1024, true, {768, 1024, true}},   // listed swapped: taken as asked
        {1280, 1024, true, {1280, 1024, false}}, // only the other depth: depth flipped
        {640, 480, true, {1280, 1024, false}},  // not listed: the last mode
    };
    for (const Case& c : cases) {
        const Resolution r = qz::core::ChooseFullScreenMode(modes, c.w, c.h, c.bpp32);
        EXPECT_EQ(r.Width, c.want.Width) << c.w << "x" << c.h;
        EXPECT_EQ(r.Height, c.want.Height) << c.w << "x" << c.h;
        EXPECT_EQ(r.Bpp32, c.want.Bpp32) << c.w << "x" << c.h;
    }
    const Resolution r = qz::core::ChooseFullScreenMode({}, 640, 480, true);
    EXPECT_EQ(r.Width, 640u);
    EXPECT_EQ(r.Height, 480u);
}

TEST(ScreenModes, WindowedSizeFitsTheWorkArea)
{
    int w = 0, h = 0;
    // Fits: unchanged.
    qz::core::FitWindowToScreen({1024, 768, 1030, 797, 1280, 1000, 1.0f, 1.0f, 1024, 768}, w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Too tall: the work area less frame and 15-pixel margin, then back to 4:3 by the narrower side.
    qz::core::FitWindowToScreen({1024, 768, 1030, 797, 1280, 700, 1.0f, 1.0f, 1024, 768}, w, h);
    EXPECT_EQ(h, 700 - 29 - 15);
    EXPECT_EQ(w, int(656 * (1024.0f / 768.0f)));
    // DPI scaling counts the window larger.
    qz::core::FitWindowToScreen({1024, 768, 1024, 768, 1280, 1024, 1.5f, 1.5f, 1024, 768}, w, h);
    EXPECT_EQ(w, int(float(1280 - 15.0f * 1.5f)));
    EXPECT_EQ(h, int(float(w) / (1024.0f / 768.0f)));
}

} // namespace
