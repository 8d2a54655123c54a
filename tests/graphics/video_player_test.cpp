// The video player on the kit: frames reach the texture when due, alpha from a second video or
// from the lower half, transparency queries, pausing, refused files, and the kit's life.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "core/time_manager.h"
#include "device_test_helpers.h"
#include "fixtures/theorawriter.h"
#include "graphics/surface.h"
#include "graphics/video_player.h"
#include "platforms/video/video_manager.h"

namespace {

using namespace qz;
using fixtures::MakeTheoraVideo;
using fixtures::SolidFrames;
using fixtures::TestFrameColour;
using fixtures::TheoraVideoSpec;
using graphics::CVideoPlayer;
using qz::testing::NearArgb;

// The clock that the fixture's time manager reads; SetUp resets it to 0 for each test.
double g_Now = 0;

// Alpha 0 in the left quarter, 255 elsewhere.
uint32_t QuarterAlpha(int f, int x, int) { return (x < 16 ? 0u : 0xFF000000u) | (TestFrameColour(f) & 0xFFFFFF); }

class VideoPlayerTest : public ::testing::Test {
protected:
    // Writes four clips from one spec: plain, alpha in Alpha layout, packed in PackedAlpha layout,
    // and small, which differs only by a height of 32. The small clip is used to test refusal of
    // mismatched alpha and reloading.
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        m_Folder.emplace("qz_player_");
        g_Now = 0;
        m_Time = std::make_unique<core::CTimeManager>([] { return g_Now; });
        // The manager starts 20 ms behind its clock: let that pass first.
        g_Now = 20;
        m_Time->Update();
        TheoraVideoSpec spec;
        ASSERT_TRUE(fixtures::WriteVideoFile("plain.ogv", MakeTheoraVideo(spec, SolidFrames())));
        TheoraVideoSpec alpha = spec;
        alpha.layout = fixtures::VideoLayout::Alpha;
        ASSERT_TRUE(fixtures::WriteVideoFile("alpha.ogv", MakeTheoraVideo(alpha, QuarterAlpha)));
        TheoraVideoSpec packed = spec;
        packed.layout = fixtures::VideoLayout::PackedAlpha;
        ASSERT_TRUE(fixtures::WriteVideoFile("packed.ogv", MakeTheoraVideo(packed, QuarterAlpha)));
        TheoraVideoSpec small = spec;
        small.height = 32;
        ASSERT_TRUE(fixtures::WriteVideoFile("small.ogv", MakeTheoraVideo(small, SolidFrames())));
    }
    void TearDown() override { m_Folder.reset(); }
    // Waits for the worker to have decoded ahead, then steps the clock by `ms` and updates.
    void Step(CVideoPlayer& player, int ms)
    {
        for (auto* clip : {player.GetClip(), player.GetAlphaClip()}) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (clip && clip->GetNumReadyFrames() < 2 && !clip->IsDone() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        g_Now += ms;
        m_Time->Update();
        player.Update();
    }
    // The player's texture as pixels; before any frame arrives every pixel is 0.
    std::vector<uint32_t> Shown(CVideoPlayer& player) { return qz::testing::TexturePixels(player.GetSurface()); }

    std::optional<qz::testing::WorkFolder> m_Folder;
    std::unique_ptr<core::CTimeManager> m_Time;
};

} // namespace

TEST_F(VideoPlayerTest, PlainVideoFramesArriveWhenDue)
{
    CVideoPlayer player(m_Time->GetRootGroup());
    // Constructing a player makes it the current one that PauseCurrent and ResumeCurrent act on.
    EXPECT_EQ(CVideoPlayer::GetCurrent(), &player);
    EXPECT_EQ(player.GetTime(), 0.0f);
    ASSERT_TRUE(player.LoadFromFile("plain.ogv"));
    EXPECT_EQ(player.GetWidth(), 64);
    EXPECT_EQ(player.GetHeight(), 48);
    EXPECT_NEAR(player.GetDuration(), 400.0f, 0.5f);
    // Before the first frame: transparent black.
    for (uint32_t p : Shown(player))
        ASSERT_EQ(p, 0u);
    // The zero step updates once without moving time; the 5 ms step then puts frame 0 on screen.
    Step(player, 0);
    Step(player, 5);
    EXPECT_TRUE(NearArgb(Shown(player)[100], TestFrameColour(0)));
    // Steps in 10 ms from 5 until the timer reaches 5 + 4 * 33.4 = 138.6, so it stops at 145. 145
    // ms at 33.3 ms per frame is 4.35 periods, which is frame 4.
    while (player.GetTimer()->GetTime() < 5 + 4 * 33.4)
        Step(player, 10);
    // At 145 ms the fifth frame (index 4) is showing.
    EXPECT_TRUE(NearArgb(Shown(player)[100], TestFrameColour(4)));
    EXPECT_NEAR(player.GetTime(), 145.0f, 0.5f);
    EXPECT_FALSE(player.IsTransparent(0, 0));

    CVideoPlayer::PauseCurrent();
    // While paused, the 100 ms step adds nothing; after resuming, the next 100 ms step brings the
    // time to 245.
    Step(player, 100);
    EXPECT_NEAR(player.GetTime(), 145.0f, 0.5f);
    CVideoPlayer::ResumeCurrent();
    Step(player, 100);
    EXPECT_NEAR(player.GetTime(), 245.0f, 0.5f);
    // A paused timer group holds the video too.
    m_Time->GetRootGroup()->Pause(true);
    Step(player, 100);
    EXPECT_NEAR(player.GetTime(), 245.0f, 0.5f);
    m_Time->GetRootGroup()->Pause(false);
}

TEST_F(VideoPlayerTest, AlphaFromASecondVideoOrTheLowerHalf)
{
    CVideoPlayer separate(m_Time->GetRootGroup());
    ASSERT_TRUE(separate.LoadFromFile("plain.ogv", "alpha.ogv"));
    EXPECT_FALSE(separate.IsTransparent(0, 0)); // no frame in the CPU buffer yet
    Step(separate, 0);
    Step(separate, 5);
    // Columns 0-15 carry alpha 0, so (3, 10) is transparent and (40, 10) is not. x = -1 and x = 64
    // lie outside the 64-pixel width and answer false.
    EXPECT_TRUE(separate.IsTransparent(3, 10));
    EXPECT_FALSE(separate.IsTransparent(40, 10));
    EXPECT_FALSE(separate.IsTransparent(-1, 10));
    EXPECT_FALSE(separate.IsTransparent(64, 10));
    std::vector<uint32_t> p = Shown(separate);
    // Index 10 * 64 + 3 is row 10, column 3; shifting by 24 leaves the alpha byte.
    EXPECT_EQ(p[10 * 64 + 3] >> 24, 0u);
    EXPECT_TRUE(NearArgb(p[10 * 64 + 40], TestFrameColour(0)));

    CVideoPlayer packed(m_Time->GetRootGroup());
    // The reported size and the surface are both the visible picture's 64x48.
    ASSERT_TRUE(packed.LoadFromFileAlpha("packed.ogv"));
    EXPECT_EQ(packed.GetWidth(), 64);
    EXPECT_EQ(packed.GetHeight(), 48);
    ASSERT_NE(packed.GetSurface(), nullptr);
    EXPECT_EQ(packed.GetSurface()->GetWidth(), 64);
    EXPECT_EQ(packed.GetSurface()->GetHeight(), 48);
    Step(packed, 0);
    Step(packed, 5);
    // Column 3 falls in QuarterAlpha's transparent quarter and column 30 does not, so only the
    // first is transparent.
    EXPECT_TRUE(packed.IsTransparent(3, 20));
    EXPECT_FALSE(packed.IsTransparent(30, 20));
    p = Shown(packed);
    EXPECT_TRUE(NearArgb(p[20 * 64 + 30], TestFrameColour(0)));
}

TEST_F(VideoPlayerTest, RefusedFilesLeaveThePlayerEmpty)
{
    qz::testing::LogCapture log;
    // 2000 filler bytes, which neither load accepts as video.
    fixtures::WriteVideoFile("junk.ogv", std::vector<uint8_t>(2000, 7));
    CVideoPlayer player(m_Time->GetRootGroup());
    EXPECT_FALSE(player.LoadFromFile("missing.ogv"));
    EXPECT_TRUE(log.Contains("missing.ogv"));
    EXPECT_FALSE(player.LoadFromFile("junk.ogv"));
    EXPECT_FALSE(player.LoadFromFileAlpha("junk.ogv"));
    // A failing alpha file makes the whole load fail and leaves no clip.
    EXPECT_FALSE(player.LoadFromFile("plain.ogv", "missing.ogv"));
    EXPECT_EQ(player.GetClip(), nullptr);
    // Alpha of another size would be read past its end: refused.
    EXPECT_FALSE(player.LoadFromFile("plain.ogv", "small.ogv"));
    EXPECT_EQ(player.GetClip(), nullptr);
    // After only refused loads, every query returns its empty value, and Update and Draw must run
    // without a clip.
    EXPECT_EQ(player.GetSurface(), nullptr);
    EXPECT_EQ(player.GetWidth(), 0);
    EXPECT_EQ(player.GetTime(), 0.0f);
    EXPECT_EQ(player.GetDuration(), 0.0f);
    EXPECT_FALSE(player.IsTransparent(0, 0));
    player.Update();
    player.Draw(nullptr, 0, 0);
}

TEST_F(VideoPlayerTest, LoadingAgainAndClosingStopTheKit)
{
    {
        CVideoPlayer a(m_Time->GetRootGroup());
        ASSERT_NE(video::TheoraVideoManager::GetSingletonPtr(), nullptr);
        {
            CVideoPlayer b(m_Time->GetRootGroup());
            ASSERT_TRUE(b.LoadFromFile("plain.ogv"));
            graphics::CSurface* first = b.GetSurface();
            ASSERT_NE(first, nullptr);
            // Pins the surface's use count after the first load.
            EXPECT_EQ(first->GetUseCount(), 2);
            ASSERT_TRUE(b.LoadFromFile("small.ogv"));
            EXPECT_EQ(b.GetHeight(), 32);
            // Reloading b replaces its clip instead of adding one, so the manager still holds one
            // clip.
            EXPECT_EQ(video::TheoraVideoManager::GetSingletonPtr()->GetClipCount(), 1u);
            ASSERT_TRUE(a.LoadFromFile("plain.ogv"));
            Step(b, 10);
        } // b goes while its clip may be decoding
        // b was constructed after a and so was current; destroying it clears the current player
        // instead of handing it back to a.
        EXPECT_EQ(CVideoPlayer::GetCurrent(), nullptr);
        // The manager lives on while a is still there.
        ASSERT_NE(video::TheoraVideoManager::GetSingletonPtr(), nullptr);
        Step(a, 10);
    }
    // The last player stops the worker and the kit.
    EXPECT_EQ(video::TheoraVideoManager::GetSingletonPtr(), nullptr);
}
