/*
 * Checks CTexturesAlpha, which attaches to a binary mask file built in memory by the fixture
 * writer and answers whether a point of a named image is hit. Each test copies the bytes into a
 * 16-byte aligned buffer, calls Attach, and compares HitTestByName with the alpha of the source
 * pixels. The cases cover row and column layouts, an entry with no picture, runs that stop short,
 * and damaged headers. After a failed Attach the set reports not loaded and a query answers false.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "graphics/textures_alpha.h"

namespace {

using namespace qz;
using core::CTexturesAlpha;
using fixtures::AlphaMaskSource;

// Holds a copy of fixture bytes in memory from std::aligned_alloc, whose size must be a multiple
// of the 16-byte alignment; (n + 16) / 16 * 16 always rounds past n, e.g. 40 bytes gives 48 and 48
// gives 64.
struct Aligned {
    explicit Aligned(const fixtures::Bytes& b) : size(b.size()), data(static_cast<uint8_t*>(std::aligned_alloc(16, (b.size() + 16) / 16 * 16)))
    {
        std::memcpy(data, b.data(), b.size());
    }
    // Memory from aligned_alloc is released with std::free.
    ~Aligned() { std::free(data); }
    size_t size;
    uint8_t* data;
};

TEST(TexturesAlpha, MasksAnswerLikeThePixelsInBothLayouts)
{
    const uint32_t w = 40, h = 12;
    const auto picture = fixtures::MakeTestPicture(w, h); // left half solid, right half clear
    // Three entries: the same picture stored by rows and by columns, and a 3x3 "solid" entry with
    // no pixels whose last field is 1 instead of -1.
    const fixtures::Bytes file = fixtures::MakeAlphaMaskFile(
        {{"rows", picture, w, h, true, -1}, {"cols", picture, w, h, false, -1}, {"solid", {}, 3, 3, true, 1}});
    Aligned data(file);
    CTexturesAlpha masks;
    ASSERT_TRUE(masks.Attach(data.data, data.size));
    EXPECT_TRUE(masks.IsLoaded());
    // Every pixel in both layouts must be hit exactly when its alpha byte, the top 8 bits of the
    // ARGB value, is nonzero.
    for (const char* id : {"rows", "cols"})
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(masks.HitTestByName(StringA88(id), int(x), int(y)), (picture[y * w + x] >> 24) != 0)
                    << id << " " << x << "," << y;
    // Outside the image nothing is hit, even where the next row would be solid.
    EXPECT_TRUE(masks.HitTestByName(StringA88("rows"), 0, 1));
    // x equal to w and x of -1 fall just past either end of a row, and y equal to h just past the
    // last row.
    EXPECT_FALSE(masks.HitTestByName(StringA88("rows"), int(w), 0));
    EXPECT_FALSE(masks.HitTestByName(StringA88("rows"), -1, 0));
    EXPECT_FALSE(masks.HitTestByName(StringA88("cols"), 0, int(h)));
    // The entry without pixels answers true even for coordinates far outside its 3x3 size.
    EXPECT_TRUE(masks.HitTestByName(StringA88("solid"), 1000, -7));
    EXPECT_FALSE(masks.HitTestByName(StringA88("missing"), 0, 0));
    // A null name pointer answers false rather than being looked up.
    EXPECT_FALSE(masks.HitTest(nullptr, 0, 0));
}

TEST(TexturesAlpha, RunsThatEndEarlyAreNotHit)
{
    // 5 clear, 3 solid, 2 clear on a row of 10; row 1 has no runs.
    std::vector<uint32_t> px(20, 0);
    // Pixels 5, 6 and 7 of row 0 are opaque; all others stay 0, which is fully clear.
    for (int x = 5; x < 8; ++x)
        px[size_t(x)] = 0xFF000000u;
    fixtures::Bytes file = fixtures::MakeAlphaMaskFile({{"m", px, 10, 2, true, -1}});
    // Drop the runs of row 1 (one run of 10 clear pixels): shorten the run size by 2 bytes.
    file[8 + 104] = uint8_t(file[8 + 104] - 2);
    // After the patch, row 0 still answers from its runs, and row 1, which now has none, answers
    // false.
    Aligned data(file);
    CTexturesAlpha masks;
    ASSERT_TRUE(masks.Attach(data.data, data.size));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(masks.HitTestByName(StringA88("m"), x, 0), x >= 5 && x < 8) << x;
    EXPECT_FALSE(masks.HitTestByName(StringA88("m"), 0, 1));
}

TEST(TexturesAlpha, DamagedFilesLeaveMasksOff)
{
    // Collects log output so the revision message of the first case can be checked after the loop.
    qz::testing::LogCapture log;
    const auto picture = fixtures::MakeTestPicture(8, 8);
    struct Case {
        const char* what;
        fixtures::Bytes bytes;
    } cases[] = {
        {"revision 2", fixtures::MakeAlphaMaskFile({{"a", picture, 8, 8, true, -1}}, 2)},
        {"too many entries", [&] {
             auto b = fixtures::MakeAlphaMaskFile({{"a", picture, 8, 8, true, -1}});
             b[5] = 1;
             return b;
         }()},
        {"id without terminator", [&] {
             auto b = fixtures::MakeAlphaMaskFile({{"a", picture, 8, 8, true, -1}});
             b[8] = 90;
             return b;
         }()},
        {"short", fixtures::Bytes{'A', 'P'}},
    };
    for (const Case& c : cases) {
        Aligned data(c.bytes);
        CTexturesAlpha masks;
        // Each damaged file must fail Attach, leave the set unloaded, and make a query answer
        // false.
        EXPECT_FALSE(masks.Attach(data.data, data.size)) << c.what;
        EXPECT_FALSE(masks.IsLoaded()) << c.what;
        EXPECT_FALSE(masks.HitTestByName(StringA88("a"), 0, 0)) << c.what;
    }
    EXPECT_TRUE(log.Contains("Textures alpha bindump is corrupted or has another version. Current revision: 1, "
                             "bindump's revision2"));
    // Run data pointing past the file answers "not hit" instead of reading beyond it.
    auto b = fixtures::MakeAlphaMaskFile({{"a", picture, 8, 8, true, -1}});
    // The header stays valid, so Attach succeeds; only the run data of image "a" is moved out of
    // range.
    b[8 + 100] = 0xF0;
    Aligned data(b);
    CTexturesAlpha masks;
    ASSERT_TRUE(masks.Attach(data.data, data.size));
    EXPECT_FALSE(masks.HitTestByName(StringA88("a"), 0, 0));
}

} // namespace
