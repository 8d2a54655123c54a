// Opaque and translucent Theora videos on generated files: the picture uploaded at each due Draw,
// clock, looping, seeking, pausing, alpha, and files that must be refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/time_manager.h"
#include "device_test_helpers.h"
#include "fixtures/theorawriter.h"
#include "graphics/opaque_video.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "graphics/translucent_video.h"

namespace {

namespace fs = std::filesystem;
using namespace qz;
using fixtures::MakeTheoraVideo;
using fixtures::SolidFrames;
using fixtures::TestFrameColour;
using fixtures::TheoraVideoSpec;
using graphics::COpaqueVideo;
using graphics::CTranslucentVideo;
using qz::testing::NearArgb;

// Milliseconds read by the time manager's clock; each test starts it at 0 and Step advances it.
double g_Now = 0;

// The frame of the test palette a picture shows, or -1.
int FrameOf(uint32_t argb)
{
    // Eight palette colours; alpha is forced to 0xFF so translucent pixels compare on colour
    // alone.
    for (int n = 0; n < 8; ++n)
        if (NearArgb(argb | 0xFF000000u, TestFrameColour(n)))
            return n;
    return -1;
}

class TheoraVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A recording device is installed so uploaded pictures can be read back with
        // TexturePixels.
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        m_Folder.emplace("qz_theora_", "video");
        g_Now = 0;
        // The clock returns g_Now, so the tests set time exactly.
        m_Time = std::make_unique<core::CTimeManager>([] { return g_Now; });
        TheoraVideoSpec spec;
        ASSERT_TRUE(fixtures::WriteVideoFile("video/colour.ogv", MakeTheoraVideo(spec, SolidFrames())));
        spec.layout = fixtures::VideoLayout::Alpha;
        // Alpha 0 in the left half, the frame's own value in the right half.
        ASSERT_TRUE(fixtures::WriteVideoFile("video/alpha.ogv", MakeTheoraVideo(spec, [](int f, int x, int) {
            // For x below 32 the alpha is 0; otherwise it is 255 on even frames and 128 on odd
            // ones, shifted into the top byte.
            return uint32_t(x < 32 ? 0 : (f % 2 ? 128 : 255)) << 24;
        })));
        // The same spec with 32 rows instead of 48, used to make the colour and alpha sizes
        // differ.
        spec.height = 32;
        ASSERT_TRUE(fixtures::WriteVideoFile("video/alpha_short.ogv", MakeTheoraVideo(spec, SolidFrames())));
    }
    void TearDown() override { m_Folder.reset(); }
    // One frame of `ms` on the time manager, then the video's Update and Draw.
    void Step(graphics::CTheoraVideo& v, int ms)
    {
        // The clock moves first, then the time manager, the video's Update and its Draw, in that
        // order.
        g_Now += ms;
        m_Time->Update();
        v.Update();
        v.Draw(nullptr, 0, 0);
    }
    std::vector<uint32_t> Shown(graphics::CTheoraVideo& v)
    {
        return qz::testing::TexturePixels(v.GetTexture()->GetSurface());
    }
    int ShownFrame(graphics::CTheoraVideo& v)
    {
        const std::vector<uint32_t> p = Shown(v);
        // Returns -2 when no picture has been uploaded; the sample for 64x48 is index 1536 + 5,
        // row 24, column 5.
        return p.empty() ? -2 : FrameOf(p[p.size() / 2 + 5]);
    }

    std::optional<qz::testing::WorkFolder> m_Folder;
    std::unique_ptr<core::CTimeManager> m_Time;
};

} // namespace

TEST(TheoraVideoChunkTest, ChunkSizeFollowsTheFileSize)
{
    // Below 65536 bytes the chunk is the file size rounded up to a power of two, divided by 8, at
    // least 1 (10000 gives 16384 / 8 = 2048, and 8 gives 1); from 65536 up it is 32768.
    const std::pair<uint32_t, uint32_t> cases[] = {{10000, 2048}, {70000, 32768}, {65535, 8192}, {65536, 32768},
                                                   {4096, 512},   {1, 1},          {8, 1}};
    for (auto [size, chunk] : cases)
        EXPECT_EQ(graphics::CTheoraVideo::ReadChunkSize(size), chunk) << size;
}

TEST_F(TheoraVideoTest, FramesFollowTheClock)
{
    COpaqueVideo video(m_Time.get());
    ASSERT_TRUE(video.LoadFromFile("video/colour.ogv"));
    EXPECT_TRUE(video.IsLoaded());
    EXPECT_TRUE(video.IsFrameDue());
    EXPECT_EQ(video.GetWidth(), 64u);
    EXPECT_EQ(video.GetHeight(), 48u);
    // The chunk size is derived from the file's size on disk.
    EXPECT_EQ(video.GetChunkSize(), graphics::CTheoraVideo::ReadChunkSize(uint32_t(fs::file_size("video/colour.ogv"))));
    // Twelve frames at 30 per second, the last granule's time plus one frame.
    EXPECT_EQ(video.GetDuration(), 400u + 33u);
    EXPECT_EQ(video.GetTime(), 0u);

    // The first Draw, before any step, shows frame 0 fully opaque.
    video.Draw(nullptr, 0, 0);
    EXPECT_EQ(ShownFrame(video), 0);
    EXPECT_EQ(Shown(video)[0] >> 24, 0xFFu);
    // A due Draw shows the picture decoded at the Draw before: frame k shows once the clock has
    // passed the end of frame k (its granule time), one frame behind the decoder.
    for (int i = 0; i < 40; ++i) {
        Step(video, 10);
        const uint32_t now = video.GetTime();
        int passed = 0;
        for (int m = 1; m <= 12; ++m)
            passed += uint32_t(m * 1000 / 30) < now ? 1 : 0;
        EXPECT_EQ(ShownFrame(video), std::max(0, passed - 1) % 8) << "at " << now << " ms";
    }
}

TEST_F(TheoraVideoTest, LoopsOrStopsAtTheEnd)
{
    COpaqueVideo looping(m_Time.get());
    ASSERT_TRUE(looping.LoadFromFile("video/colour.ogv"));
    // Cycling is turned on, and 60 steps of 10 ms run past the duration of 433 ms.
    looping.CycleAfterEnd(true);
    looping.Draw(nullptr, 0, 0);
    std::vector<int> shown;
    for (int i = 0; i < 60; ++i) {
        Step(looping, 10);
        shown.push_back(ShownFrame(looping));
    }
    EXPECT_TRUE(looping.IsLoaded());
    // After frame 11 (palette 3) the video shows frame 0 again.
    auto last = std::find(shown.begin(), shown.end(), 11 % 8);
    ASSERT_NE(last, shown.end());
    auto again = std::find(last, shown.end(), 0);
    EXPECT_NE(again, shown.end());
    // The time has wrapped back below the duration.
    EXPECT_LT(looping.GetTime(), looping.GetDuration());

    COpaqueVideo once(m_Time.get());
    ASSERT_TRUE(once.LoadFromFile("video/colour.ogv"));
    once.Draw(nullptr, 0, 0);
    for (int i = 0; i < 60; ++i)
        Step(once, 10);
    // Without cycling the video unloads at the end, and its time and duration read 0.
    EXPECT_FALSE(once.IsLoaded());
    EXPECT_EQ(once.GetTime(), 0u);
    EXPECT_EQ(once.GetDuration(), 0u);
    // The texture keeps the last picture until Release.
    EXPECT_EQ(once.GetWidth(), 64u);
    EXPECT_EQ(ShownFrame(once), 11 % 8);
    once.Release();
    // Release drops the width and the texture's surface.
    EXPECT_EQ(once.GetWidth(), 0u);
    EXPECT_EQ(once.GetTexture()->GetSurface(), nullptr);
}

TEST_F(TheoraVideoTest, MoveToTimeAndPause)
{
    COpaqueVideo video(m_Time.get());
    ASSERT_TRUE(video.LoadFromFile("video/colour.ogv"));
    video.Draw(nullptr, 0, 0);
    // A target past the duration leaves the time at 0.
    video.MoveToTime(video.GetDuration() + 1);
    EXPECT_EQ(video.GetTime(), 0u);
    video.MoveToTime(0);
    EXPECT_EQ(video.GetTime(), 0u);

    // 250 ms falls in frame 7, which spans about 233 to 266 ms; the frame time lands at or after
    // the target, so a frame is due.
    video.MoveToTime(250);
    EXPECT_EQ(video.GetTime(), 250u);
    EXPECT_GE(video.GetFrameTime(), 250u);
    EXPECT_TRUE(video.IsFrameDue());
    video.Draw(nullptr, 0, 0);
    EXPECT_EQ(ShownFrame(video), 7);

    // Earlier: decoding starts again from the top of the file.
    video.MoveToTime(20);
    EXPECT_EQ(video.GetTime(), 20u);
    EXPECT_LE(video.GetFrameTime(), 40u);
    video.Draw(nullptr, 0, 0);
    EXPECT_EQ(ShownFrame(video), 0);

    video.Resume(); // without a Pause: the count goes to -1 and the video stands
    EXPECT_EQ(video.GetPauseCount(), -1);
    Step(video, 100);
    EXPECT_EQ(video.GetTime(), 20u);
    // The count goes from -1 to 0 and the clock runs again: 20 + 100 = 120.
    video.Pause();
    Step(video, 100);
    EXPECT_EQ(video.GetTime(), 120u);
    // At a count of 1 the video stands, so the time runs only while the count is 0.
    video.Pause();
    Step(video, 100);
    EXPECT_EQ(video.GetTime(), 120u);
}

TEST_F(TheoraVideoTest, TranslucentVideoTakesAlphaFromTheSecondStream)
{
    CTranslucentVideo video(m_Time.get());
    // Colour comes from the first file and alpha from the second; the size is that of the colour
    // stream.
    ASSERT_TRUE(video.LoadFromFile("video/colour.ogv", "video/alpha.ogv"));
    EXPECT_EQ(video.GetWidth(), 64u);
    EXPECT_EQ(video.GetHeight(), 48u);
    video.Draw(nullptr, 0, 0);
    std::vector<uint32_t> p = Shown(video);
    ASSERT_EQ(p.size(), 64u * 48u);
    EXPECT_EQ(p[10 * 64 + 5] >> 24, 0u); // luma 16 or below: fully transparent
    EXPECT_NEAR(int(p[10 * 64 + 50] >> 24), 255, 3);
    EXPECT_EQ(FrameOf(p[10 * 64 + 50]), 0);
    // Frame 1 ends at about 66 ms, so by 70 ms its picture, with alpha 128, is shown.
    while (video.GetTime() < 70)
        Step(video, 10);
    p = Shown(video);
    EXPECT_EQ(FrameOf(p[10 * 64 + 50]), 1);
    EXPECT_NEAR(int(p[10 * 64 + 50] >> 24), 128, 4);
    EXPECT_EQ(p[10 * 64 + 5] >> 24, 0u);
}

TEST_F(TheoraVideoTest, BadFilesAreRefused)
{
    qz::testing::LogCapture log;
    const std::vector<uint8_t> good = MakeTheoraVideo(TheoraVideoSpec{}, SolidFrames());
    // Four inputs, a file cut to 200 bytes, 3000 bytes of 0x4F, an empty file and a missing file,
    // must each be refused with the path in the log; Draw is then called on the refused video.
    ASSERT_TRUE(fixtures::WriteVideoFile("video/cut.ogv", std::vector<uint8_t>(good.begin(), good.begin() + 200)));
    ASSERT_TRUE(fixtures::WriteVideoFile("video/junk.ogv", std::vector<uint8_t>(3000, 0x4F)));
    ASSERT_TRUE(fixtures::WriteVideoFile("video/empty.ogv", {}));
    for (const char* path : {"video/cut.ogv", "video/junk.ogv", "video/empty.ogv", "video/missing.ogv"}) {
        COpaqueVideo video(m_Time.get());
        EXPECT_FALSE(video.LoadFromFile(path)) << path;
        EXPECT_FALSE(video.IsLoaded());
        EXPECT_EQ(video.GetWidth(), 0u);
        EXPECT_TRUE(log.Contains(path)) << path;
        video.Draw(nullptr, 0, 0);
    }
    // Colour and alpha of different sizes: refused, everything released.
    CTranslucentVideo mixed(m_Time.get());
    // The alpha stream has 32 rows against the colour's 48, so loading fails and the texture holds
    // no surface.
    EXPECT_FALSE(mixed.LoadFromFile("video/colour.ogv", "video/alpha_short.ogv"));
    EXPECT_FALSE(mixed.IsLoaded());
    EXPECT_EQ(mixed.GetWidth(), 0u);
    EXPECT_EQ(mixed.GetTexture()->GetSurface(), nullptr);
    CTranslucentVideo noAlpha(m_Time.get());
    EXPECT_FALSE(noAlpha.LoadFromFile("video/colour.ogv", "video/missing.ogv"));
    EXPECT_FALSE(noAlpha.IsLoaded());
}

TEST_F(TheoraVideoTest, LoadingAgainReleasesTheOldVideo)
{
    TheoraVideoSpec small;
    small.width = 32;
    small.height = 32;
    ASSERT_TRUE(fixtures::WriteVideoFile("video/small.ogv", MakeTheoraVideo(small, SolidFrames())));
    auto& surfaces = core::CTextureManager::Instance().GetSurfaces();
    // Each loaded video holds one surface in the texture manager; loading again replaces it, and
    // Release returns the count to its starting value.
    const size_t before = surfaces.Count();
    COpaqueVideo video(m_Time.get());
    ASSERT_TRUE(video.LoadFromFile("video/colour.ogv"));
    EXPECT_EQ(surfaces.Count(), before + 1);
    ASSERT_TRUE(video.LoadFromFile("video/small.ogv"));
    EXPECT_EQ(surfaces.Count(), before + 1);
    EXPECT_EQ(video.GetWidth(), 32u);
    video.Draw(nullptr, 0, 0);
    EXPECT_EQ(Shown(video).size(), 32u * 32u);
    video.Release();
    EXPECT_EQ(surfaces.Count(), before);
}
