// Flash movies: header reading (plain and zlib-compressed), the unavailable player, and the
// movie class over a stand-in control (pausing with the application, stopping at the end).
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "device_test_helpers.h"
#include "fixtures/theorawriter.h"
#include "graphics/flash.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "misc/string_conversion.h"
#include "platforms/os/folders.h"
#include "platforms/video/flash_control.h"
#include "swf_maker.h"

namespace {

using namespace qz;
using graphics::CFlash;
using graphics::FlashMovieHeader;
using graphics::ReadFlashMovieHeader;

// Stands in for the player control. It records the last instance built and the last movie path
// given, and keeps play state, frame, modes and variables in fields for the tests to inspect. It
// reports 120 frames and a version of 10 shifted into the upper 16 bits. Draw fills each pixel
// with 0xFF336699.
struct FakeControl : video::IFlashControl {
    static inline FakeControl* last = nullptr;
    static inline std::u16string lastMovie;
    FakeControl() { last = this; }
    // Clears last only while it still points here, so destroying an older control leaves a newer
    // control's pointer intact.
    ~FakeControl() override
    {
        if (last == this)
            last = nullptr;
    }
    void Play() override { playing = true; }
    void StopPlay() override { playing = false; }
    void GotoFrame(int f) override { frame = f; }
    bool IsPlaying() override { return playing; }
    int CurrentFrame() override { return frame; }
    int GetTotalFrames() override { return 120; }
    int FlashVersion() override { return 10 << 16; }
    void PutWMode(const std::u16string& m) override { wmode = m; }
    void PutScaleMode(int m) override { scale = m; }
    // Refuses any path containing "bad", which is how loading bad.swf fails on the control side.
    bool PutMovie(const std::u16string& p) override
    {
        lastMovie = p;
        return p.find(u"bad") == std::u16string::npos;
    }
    void PutQuality2(const std::u16string& q) override { quality = q; }
    void SetVariable(const std::u16string& n, const std::u16string& v) override { vars[n] = v; }
    // count is checked first so that asking for an unknown name returns empty without inserting it
    // through operator[].
    std::u16string GetVariable(const std::u16string& n) override { return vars.count(n) ? vars[n] : u""; }
    void SetObjectRects(int, int, int r, int b) override
    {
        right = r;
        bottom = b;
    }
    // pitch counts pixels, not bytes, because it indexes uint32_t elements.
    void Draw(uint32_t* px, int w, int h, int pitch) override
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * pitch + x] = 0xFF336699;
    }
    bool playing = false;
    // frame starts at 7, so a later check can see CheckPlaying rewind it to 0.
    int frame = 7, scale = 0, right = 0, bottom = 0;
    std::u16string wmode, quality;
    std::map<std::u16string, std::u16string> vars;
};

std::unique_ptr<video::IFlashControl> MakeFake() { return std::make_unique<FakeControl>(); }

class FlashTest : public ::testing::Test {
protected:
    // Each test gets a recording device and a scratch folder with three movies. One is plain at
    // 640 x 480, 24 + 128/256 frames per second and 120 frames. One is compressed at 320 x 200.
    // The last is a nine-byte bad.swf that has the signature but no complete header.
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        m_Folder.emplace("qz_flash_", "movies");
        ASSERT_TRUE(fixtures::WriteVideoFile("movies/intro.swf", qz::testing::MakeSwf(false, 640, 480, 24, 128, 120)));
        ASSERT_TRUE(fixtures::WriteVideoFile("movies/packed.swf", qz::testing::MakeSwf(true, 320, 200, 30, 0, 9)));
        ASSERT_TRUE(fixtures::WriteVideoFile("movies/bad.swf", {'F', 'W', 'S', 9, 0, 0, 0, 0, 0xFF}));
    }
    void TearDown() override
    {
        // Without clearing the factory, the next test would build FakeControls. The test without a
        // player relies on no factory being set.
        video::SetFlashControlFactory(nullptr);
        m_Folder.reset();
    }
    std::optional<qz::testing::WorkFolder> m_Folder;
};

} // namespace

TEST(FlashHeaderTest, ReadsPlainAndCompressedHeaders)
{
    FlashMovieHeader h;
    const std::vector<uint8_t> plain = qz::testing::MakeSwf(false, 640, 480, 24, 128, 120);
    ASSERT_TRUE(ReadFlashMovieHeader(plain.data(), plain.size(), h));
    EXPECT_FALSE(h.Compressed);
    EXPECT_EQ(h.Version, 10);
    EXPECT_EQ(h.Width, 640);
    EXPECT_EQ(h.Height, 480);
    // The rate is 8.8 fixed point: 24 + 128 / 256 = 24.5.
    EXPECT_FLOAT_EQ(h.FrameRate, 24.5f);
    EXPECT_EQ(h.FrameCount, 120);

    // The seventh argument sets the version. The plain movie above got version 10 without it.
    const std::vector<uint8_t> packed = qz::testing::MakeSwf(true, 550, 400, 12, 0, 1, 8);
    ASSERT_TRUE(ReadFlashMovieHeader(packed.data(), packed.size(), h));
    EXPECT_TRUE(h.Compressed);
    EXPECT_EQ(h.Version, 8);
    EXPECT_EQ(h.Width, 550);
    EXPECT_EQ(h.Height, 400);
    EXPECT_FLOAT_EQ(h.FrameRate, 12.0f);
    EXPECT_EQ(h.FrameCount, 1);
    // The rectangle holds a 5-bit field size plus four 15-bit fields. (5 + 60 + 7) / 8 rounds up
    // to 9 bytes, so the expected length is 8 + 9 + 8 = 25.
    EXPECT_EQ(h.FileLength, uint32_t(8 + (5 + 4 * 15 + 7) / 8 + 8));
}

TEST(FlashHeaderTest, RefusesBrokenHeaders)
{
    const std::vector<uint8_t> plain = qz::testing::MakeSwf(false, 640, 480, 24, 0, 10);
    const std::vector<uint8_t> packed = qz::testing::MakeSwf(true, 640, 480, 24, 0, 10);
    // Covers no bytes, the signature alone, and the plain and compressed headers cut off at 9, 18
    // and 10 bytes.
    std::vector<std::vector<uint8_t>> cases = {
        {},
        {'F', 'W', 'S'},
        std::vector<uint8_t>(plain.begin(), plain.begin() + 9),
        std::vector<uint8_t>(plain.begin(), plain.begin() + 18), // ends inside the frame count
        std::vector<uint8_t>(packed.begin(), packed.begin() + 10),
    };
    std::vector<uint8_t> lzma = plain;
    // The 'Z' signature, the LZMA-compressed form, is refused rather than read as plain.
    lzma[0] = 'Z';
    cases.push_back(lzma);
    std::vector<uint8_t> brokenZlib = packed;
    brokenZlib[8] = 0x00; // not a zlib header
    cases.push_back(brokenZlib);
    std::vector<uint8_t> inverted = plain; // a rectangle whose right edge lies left of its left edge
    inverted[8] = uint8_t(16 << 3 | 0x7);
    cases.push_back(inverted);
    for (size_t i = 0; i < cases.size(); ++i) {
        FlashMovieHeader h;
        // Width is preset to 77 to check that a refused header leaves the output untouched.
        h.Width = 77;
        EXPECT_FALSE(ReadFlashMovieHeader(cases[i].data(), cases[i].size(), h)) << "case " << i;
        EXPECT_EQ(h.Width, 77) << "case " << i;
    }
}

TEST_F(FlashTest, WithoutAPlayerTheMovieIsReadButNotPlayed)
{
    qz::testing::LogCapture log;
    // GetMovieCount counts live CFlash objects. The inner block lets the count be checked again
    // after both movies are destroyed.
    const size_t before = CFlash::GetMovieCount();
    {
        // With no factory there is no control. Even an empty path still counts as a movie.
        CFlash empty(u"", 0, 0, "");
        EXPECT_TRUE(log.Contains("Flash playback is unavailable"));
        EXPECT_FALSE(empty.HasControl());
        EXPECT_FALSE(empty.HasMovieHeader());
        EXPECT_EQ(CFlash::GetMovieCount(), before + 1);

        CFlash movie(u"movies/intro.swf", 640, 480, "intro");
        EXPECT_TRUE(movie.HasMovieHeader());
        EXPECT_EQ(movie.GetMovieHeader().Width, 640);
        EXPECT_EQ(movie.GetMovieHeader().FrameCount, 120);
        // Without a control, LoadMovie returns false, yet the new file's header is still read and
        // replaces the old one.
        EXPECT_FALSE(movie.LoadMovie(u"movies/packed.swf", 320, 200, "packed"));
        EXPECT_EQ(movie.GetMovieHeader().Height, 200);
        EXPECT_TRUE(movie.GetMovieHeader().Compressed);
        // An unreadable header clears the stored header, and the path is logged.
        EXPECT_FALSE(movie.LoadMovie(u"movies/bad.swf", 1, 1, ""));
        EXPECT_FALSE(movie.HasMovieHeader());
        EXPECT_TRUE(log.Contains("movies/bad.swf"));

        // Without a control, each call below must change nothing. The state stays stopped, queries
        // answer -1, empty or null, and the installed version is 0.
        movie.Play();
        movie.Pause();
        movie.Resume();
        movie.Stop();
        CFlash::PauseAll(true);
        CFlash::PauseAll(false);
        movie.CheckPlaying();
        movie.SetVariable(u"a", u"b");
        movie.SetQuality(2);
        movie.SetMute(true);
        EXPECT_EQ(movie.GetState(), CFlash::StateStopped);
        EXPECT_EQ(movie.GetPauseCount(), 0);
        EXPECT_TRUE(movie.GetVariable(u"a").empty());
        EXPECT_EQ(movie.GetTotalFrames(), -1);
        EXPECT_EQ(movie.GetCurrentFrame(), -1);
        EXPECT_EQ(movie.UpdateTexture(true), nullptr);
        EXPECT_EQ(CFlash::GetInstalledVersion(), 0.0f);
    }
    EXPECT_EQ(CFlash::GetMovieCount(), before);
}

TEST_F(FlashTest, MovieOnAControlPausesWithTheApplication)
{
    video::SetFlashControlFactory(&MakeFake);
    // The control's version 10 << 16 is reported as 10.0.
    EXPECT_FLOAT_EQ(CFlash::GetInstalledVersion(), 10.0f);
    CFlash movie(u"movies/intro.swf", 64, 32, "intro");
    FakeControl* control = FakeControl::last;
    ASSERT_NE(control, nullptr);
    // Construction sets transparent mode and scale mode 2, and sizes the object rectangle to the
    // requested size. It passes the movie as an absolute path under the current folder and starts
    // playing.
    EXPECT_EQ(control->wmode, u"Transparent");
    EXPECT_EQ(control->scale, 2);
    std::string cwd;
    ASSERT_TRUE(os::GetCurrentFolder(cwd));
    EXPECT_EQ(FakeControl::lastMovie, misc::Utf8ToWide(cwd) + u"/movies/intro.swf");
    EXPECT_EQ(movie.GetState(), CFlash::StatePlaying);
    EXPECT_EQ(control->right, 64);
    EXPECT_EQ(control->bottom, 32);
    int w, h;
    movie.GetSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);

    // Resume without Pause changes nothing.
    movie.Resume();
    EXPECT_EQ(movie.GetPauseCount(), 0);
    EXPECT_EQ(movie.GetState(), CFlash::StatePlaying);

    // Pauses nest: two pauses and one resume leave a count of 1. The count is also set on the
    // movie as the variable pause_count.
    CFlash::PauseAll(true);
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    EXPECT_EQ(movie.GetState(), CFlash::StatePaused);
    EXPECT_EQ(movie.GetPauseCount(), 1);
    EXPECT_EQ(movie.GetVariable(u"pause_count"), u"1");
    EXPECT_FALSE(control->playing);
    movie.Play(); // Play does not leave a pause
    EXPECT_EQ(movie.GetState(), CFlash::StatePaused);
    // The second resume brings the count to 0, which restarts the control.
    CFlash::PauseAll(false);
    EXPECT_EQ(movie.GetState(), CFlash::StatePlaying);
    EXPECT_TRUE(control->playing);

    // UpdateTexture(true) renders through the control's Draw, so any pixel, here index 5, holds
    // Draw's fill colour.
    graphics::CTexture* texture = movie.UpdateTexture(true);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetSurface(), nullptr);
    EXPECT_EQ(texture->GetSurface()->GetBuffer()[5], 0xFF336699u);

    // A failed load keeps the old movie's texture.
    EXPECT_FALSE(movie.LoadMovie(u"movies/bad.swf", 8, 8, ""));
    // UpdateTexture(false) hands back the same texture object that the failed load left in place.
    EXPECT_EQ(movie.UpdateTexture(false), texture);

    // The movie ends: the next check stops it at frame 0.
    movie.Play();
    // Stopping the control behind CFlash's back mimics the movie ending. CheckPlaying then finds
    // the state playing but the control stopped, and moves frame from 7 to 0.
    control->playing = false;
    movie.CheckPlaying();
    EXPECT_EQ(movie.GetState(), CFlash::StateStopped);
    EXPECT_EQ(control->frame, 0);
    // Quality level 1 is passed to the control as the string "Medium".
    movie.SetQuality(1);
    EXPECT_EQ(control->quality, u"Medium");
    EXPECT_EQ(movie.GetTotalFrames(), 120);
}
