/*
 * Tests CTextureManager and the surfaces and textures it describes, on a recording device with
 * image files written to a scratch folder. It covers lookup by id, on-demand loading from PNG and
 * PVR, failures and their log lines, recency kept once per frame, eviction under a memory budget,
 * run-time and render-target surfaces, CPU read-back buffers, preloading by prefix, localized
 * images and animation frame lookup. SetUp writes the pictures, and Build writes resources.xml,
 * loads the bindump and hands it to the manager; lookups need Build first. Time comes from two
 * global clocks that the manager reads through SetClocks, so tests move frames by setting g_Frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

#include "device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "core/game_pack.h"
#include "graphics/texture.h"
#include "graphics/texture_info.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"

namespace {

using namespace qz;
using graphics::CSurface;
using graphics::CTexture;

// A user language for the game pack, set before anything opens it.
const bool g_LanguageSet = [] {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // LC_ALL and LC_MESSAGES take precedence over LANG in locale lookup, so they are cleared;
    // namespace-scope initialisation runs before any test opens the pack.
    return ::setenv("LANG", "de_DE.UTF-8", 1) == 0;
}();

uint32_t g_Frame = 0;
uint32_t FrameClock() { return g_Frame; }
double g_Real = 0;
double RealClock() { return g_Real; }

// Reads a texture's level 0 back as 32-bit words.
std::vector<uint32_t> ReadBack(device::ITexture* t, uint32_t w, uint32_t h)
{
    // Copies row by row because a locked row's pitch can exceed w × 4 bytes.
    std::vector<uint32_t> out(size_t(w) * h);
    device::LockedRect locked;
    EXPECT_FALSE(device::Failed(t->LockRect(0, &locked, nullptr, device::LockReadOnly)));
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&out[y * w], static_cast<uint8_t*>(locked.Bits) + y * locked.Pitch, w * 4);
    t->UnlockRect(0);
    return out;
}

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Device = qz::testing::UseRecordingDevice();
        ASSERT_NE(m_Device, nullptr);
        // Held in an optional so TearDown can end the folder's lifetime after each test.
        m_Folder.emplace("qz_texman_", "properties");
        m_Picture = fixtures::MakeTestPicture(64, 32);
        for (const char* name : {"a", "b", "c", "d"})
            fixtures::WriteBytes(std::string("img/") + name + ".png", fixtures::MakePng(m_Picture, 64, 32));
        fixtures::WriteBytes("img/p.pvr", fixtures::MakePvrArgb(m_Picture, 64, 32));
        // A 4 × 4 picture in layout 0x12 with 64 bytes, 4 per pixel.
        fixtures::WriteBytes("img/rgba.pvr", fixtures::MakePvr(0x12, 4, 4, fixtures::Bytes(64)));
        // Starts at a nonzero frame; frame 0 keeps surfaces out of the recency list, as a test
        // below shows.
        g_Frame = 1;
        m_Manager.SetClocks(&FrameClock, &RealClock);
    }
    void TearDown() override { m_Folder.reset(); }
    void Build(const std::string& extraSurfaces = "", const std::string& extraImages = "")
    {
        // The extra strings let a test declare more surfaces and images in the same group.
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces>"
               "<surface path=\"img/a.png\"/><surface path=\"img/b.png\"/><surface path=\"img/c.png\"/>"
               "<surface path=\"img/d.png\"/><surface path=\"img/p.pvr\"/><surface path=\"img/rgba.pvr\"/>"
            << extraSurfaces
            << "</surfaces><group id=\"g\">"
               "<image id=\"a\" path=\"img/a.png\"/><image id=\"b\" path=\"img/b.png\"/>"
               "<image id=\"c\" path=\"img/c.png\"/><image id=\"d\" path=\"img/d.png\"/>"
               "<image id=\"p\" path=\"img/p.pvr\"/><image id=\"rgba\" path=\"img/rgba.pvr\"/>"
            << extraImages << "</group></r>";
        ASSERT_TRUE(m_Dump.Load());
        m_Manager.BuildTextureInformation(&m_Dump);
    }

    qz::testing::LogCapture m_Log;
    device::CRecordingDevice* m_Device = nullptr;
    std::optional<qz::testing::WorkFolder> m_Folder;
    std::vector<uint32_t> m_Picture;
    core::CTexturesBindump m_Dump;
    core::CTextureManager m_Manager;
};

TEST_F(TextureManagerTest, ItemsAreFoundByIdOnlyOnceBuilt)
{
    EXPECT_EQ(m_Manager.GetItem("a"), nullptr);
    Build();
    EXPECT_EQ(m_Manager.GetItem(nullptr), nullptr);
    EXPECT_EQ(m_Manager.GetItem(""), nullptr);
    EXPECT_EQ(m_Manager.GetItem("zzz"), nullptr);
    // Null, empty, unknown and over-long ids all give null.
    EXPECT_EQ(m_Manager.GetItem(std::string(100, 'a').c_str()), nullptr);
    CTexture* a = m_Manager.GetItem("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetWidth(), 64);
    EXPECT_STREQ(m_Manager.GetItemId(a), "a");
    // All on demand: described surfaces start unloaded, without textures.
    EXPECT_EQ(a->GetSurface()->GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    EXPECT_FALSE(a->GetSurface()->IsValid());
    // One image refers to the surface.
    EXPECT_EQ(a->GetSurface()->GetUseCount(), 1);
}

TEST_F(TextureManagerTest, PixelsLoadOnFirstRequestFromPngAndPvr)
{
    Build();
    for (const char* id : {"a", "p"}) {
        CSurface* s = m_Manager.GetItem(id)->GetSurface();
        device::ITexture* t = s->GetTexture();
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(ReadBack(t, 64, 32), m_Picture) << id;
        EXPECT_EQ(s->GetFlags() & CSurface::FlagUnloaded, 0);
    }
    // Two loaded 64 × 32 surfaces at 4 bytes per pixel are charged: 16384 bytes.
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 2u * 64 * 32 * 4);
}

TEST_F(TextureManagerTest, UndecodableFilesGiveTransparentTextures)
{
    Build();
    fixtures::Bytes broken = fixtures::MakePng(m_Picture, 64, 32);
    // A PNG cut in half and a PVR of 30 one-bytes both fail to decode; each surface still gets a
    // texture, all zero.
    broken.resize(broken.size() / 2);
    fixtures::WriteBytes("img/b.png", broken);
    fixtures::WriteBytes("img/p.pvr", fixtures::Bytes(30, 1));
    for (const char* id : {"b", "p"}) {
        device::ITexture* t = m_Manager.GetItem(id)->GetSurface()->GetTexture();
        ASSERT_NE(t, nullptr);
        for (uint32_t v : ReadBack(t, 64, 32))
            ASSERT_EQ(v, 0u) << id;
    }
    EXPECT_TRUE(m_Log.Contains("Cannot load surface data with imagelib: \"img/b.png\""));
    EXPECT_TRUE(m_Log.Contains("Cannot load surface data with pvrimagecontainer: \"img/p.pvr\""));
    // A PVR layout this platform has no texture for.
    EXPECT_EQ(m_Manager.GetItem("rgba")->GetSurface()->GetTexture(), nullptr);
    EXPECT_TRUE(m_Log.Contains("unknown format for windows texture: 2"));
    EXPECT_TRUE(m_Log.Contains("Can't create surface"));
}

TEST_F(TextureManagerTest, FailedCreationIsNotChargedAndIsRetried)
{
    Build();
    CSurface* s = m_Manager.GetItem("a")->GetSurface();
    // Only the next texture creation fails; nothing is charged, and the following request creates
    // the texture.
    m_Device->FailNext(device::Call::CreateTexture, device::ErrOutOfMemory);
    EXPECT_EQ(s->GetTexture(), nullptr);
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 0u);
    EXPECT_TRUE(m_Log.Contains("Can't create surface"));
    EXPECT_NE(s->GetTexture(), nullptr);
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 64u * 32 * 4);
}

// A surface that cannot get a texture (an empty picture file gives it no size) is asked for in every
// frame: the log hears of it once, and again only after a texture was made in between.
TEST_F(TextureManagerTest, ACreationFailureInEveryFrameIsLoggedOnce)
{
    // The empty file makes a surface that never gets a texture; five frames of requests log each
    // message only once.
    fixtures::WriteBytes("img/empty.png", {});
    Build("<surface path=\"img/empty.png\"/>", "<image id=\"e\" path=\"img/empty.png\"/>");
    CSurface* empty = m_Manager.GetItem("e")->GetSurface();
    for (int frame = 0; frame < 5; ++frame, ++g_Frame)
        EXPECT_EQ(empty->GetTexture(), nullptr);
    EXPECT_EQ(m_Log.Count("Create texture failed"), 1);
    EXPECT_EQ(m_Log.Count("Can't create surface"), 1);

    CSurface* a = m_Manager.GetItem("a")->GetSurface();
    // Each round fails once and then succeeds, and ReleaseTexture forces the next round to create
    // again: 1 + 2 = 3 log lines of each kind.
    for (int round = 0; round < 2; ++round) {
        m_Device->FailNext(device::Call::CreateTexture, device::ErrOutOfMemory);
        EXPECT_EQ(a->GetTexture(), nullptr);
        EXPECT_NE(a->GetTexture(), nullptr);
        a->ReleaseTexture();
    }
    EXPECT_EQ(m_Log.Count("Create texture failed"), 3);
    EXPECT_EQ(m_Log.Count("Can't create surface"), 3);
}

TEST_F(TextureManagerTest, RecencyMovesOncePerFrameAndTimeZeroDoesNotEnter)
{
    Build();
    CSurface* a = m_Manager.GetItem("a")->GetSurface();
    CSurface* b = m_Manager.GetItem("b")->GetSurface();
    g_Frame = 0;
    a->GetTexture();
    EXPECT_TRUE(a->IsValid());
    // A load at frame 0 makes the surface valid but leaves the recency list empty.
    EXPECT_EQ(m_Manager.RecencyFirst(), nullptr);
    g_Frame = 5;
    a->GetTexture();
    b->GetTexture();
    for (int i = 0; i < 10; ++i)
        a->GetTexture(); // same frame: stays where it is
    // The list runs from least to most recently used, and repeated requests within one frame leave
    // a in place.
    EXPECT_EQ(m_Manager.RecencyFirst(), a);
    EXPECT_EQ(m_Manager.RecencyLast(), b);
    g_Frame = 6;
    a->GetTexture();
    EXPECT_EQ(m_Manager.RecencyLast(), a);
    EXPECT_EQ(m_Manager.RecencyFirst(), b);
}

TEST_F(TextureManagerTest, BudgetUnloadsLeastRecentlyUsedButNotThisFramesSurfaces)
{
    Build();
    const uint32_t each = 64 * 32 * 4; // 8 KiB
    // Allows three surfaces' worth of memory.
    m_Manager.SetBudgetForTest(3 * each, each);
    CSurface* s[4];
    const char* ids[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        s[i] = m_Manager.GetItem(ids[i])->GetSurface();
    g_Frame = 10;
    s[0]->GetTexture();
    g_Frame = 11;
    s[1]->GetTexture();
    g_Frame = 12;
    s[2]->GetTexture();
    // Loading d would make 4 × 8 KiB; unloading a and b leaves 2 × 8 KiB, and c survives because
    // it was requested in frame 12.
    s[3]->GetTexture(); // over the limit: a and b go (frame 10 and 11), c stays (drawn this frame)
    EXPECT_FALSE(s[0]->IsValid());
    EXPECT_FALSE(s[1]->IsValid());
    EXPECT_TRUE(s[2]->IsValid());
    EXPECT_TRUE(s[3]->IsValid());
    EXPECT_EQ(s[0]->GetFlags() & CSurface::FlagUnloaded, CSurface::FlagUnloaded);
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 2 * each);
    g_Frame = 13;
    ASSERT_NE(s[0]->GetTexture(), nullptr); // comes back from its file as most recently used
    EXPECT_EQ(m_Manager.RecencyLast(), s[0]);
    // PeekTexture reads the reloaded texture without another request.
    EXPECT_EQ(ReadBack(s[0]->PeekTexture(), 64, 32), m_Picture);

    m_Manager.UnloadAllOnDemandSurfaces();
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 0u);
}

TEST_F(TextureManagerTest, RunTimeSurfacesSurviveReleaseEmpty)
{
    CSurface* s = m_Manager.CreateSurface(16, 8);
    ASSERT_NE(s, nullptr);
    std::vector<uint32_t> px(16 * 8, 0xFF00FF00u);
    EXPECT_TRUE(s->UploadPixels(px.data()));
    // Dimensions 8 × 16 do not match the 16 × 8 surface, so the upload is refused.
    EXPECT_FALSE(s->Upload(px.data(), 8, 16));
    CSurface* rt = m_Manager.CreateRenderTargetSurface(8, 8);
    ASSERT_NE(rt, nullptr);
    m_Manager.ReleaseRenderTargets();
    EXPECT_FALSE(rt->IsValid());
    // Releasing render targets leaves run-time surfaces alone; ReleaseAllTextures drops them too,
    // and a later request recreates them.
    EXPECT_TRUE(s->IsValid());
    m_Manager.ReleaseAllTextures();
    EXPECT_FALSE(s->IsValid());
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 0u);
    device::ITexture* again = s->GetTexture();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLevelDesc(0).Width, 16u);
    EXPECT_EQ(m_Manager.FindSurfaceByTexture(again), s);
    m_Manager.PurgeUnusedSurfaces();
    // Neither the run-time surface nor the render target remains after the purge.
    EXPECT_EQ(m_Manager.GetSurfaces().Count(), 0u);

    m_Device->FailNext(device::Call::CreateTexture, device::ErrOutOfMemory);
    // A failed creation returns null and charges nothing.
    EXPECT_EQ(m_Manager.CreateSurface(4, 4), nullptr);
    EXPECT_EQ(m_Manager.GetVideoMemoryUsed(), 0u);
}

TEST_F(TextureManagerTest, BuffersReadBackOnlyThirtyTwoBitSurfaces)
{
    // Layout 0x20 at 8 × 8 holds 32 bytes, 4 bits per pixel.
    fixtures::WriteBytes("img/dxt.pvr", fixtures::MakePvr(0x20, 8, 8, fixtures::Bytes(32, 0xAB)));
    Build("<surface path=\"img/dxt.pvr\"/>", "<image id=\"dxt\" path=\"img/dxt.pvr\"/>");
    CTexture* a = m_Manager.GetItem("a");
    a->CreateBuffer();
    a->LoadBuffer();
    ASSERT_TRUE(a->SurfaceIsBuffer());
    // The third argument selects a frame; out-of-range coordinates give 0 and a null pixel
    // pointer.
    EXPECT_EQ(a->Pixel(0, 0, -1), m_Picture[0]);
    EXPECT_EQ(a->Pixel(40, 3, 0), m_Picture[3 * 64 + 40]);
    EXPECT_EQ(a->Pixel(64, 0, 0), 0u);
    EXPECT_EQ(a->Pixel(-1, 0, 0), 0u);
    EXPECT_EQ(a->GetPixelPtr(0, 32, 0), nullptr);

    // A 4-bit block texture is not read back as 32-bit words (that would overrun its rows).
    CTexture* dxt = m_Manager.GetItem("dxt");
    dxt->CreateBuffer();
    ASSERT_TRUE(dxt->SurfaceIsBuffer());
    // The buffer exists but is not filled from this surface, so pixels read 0 and the format is
    // logged.
    dxt->LoadBuffer();
    EXPECT_EQ(dxt->Pixel(7, 7, 0), 0u);
    EXPECT_TRUE(m_Log.Contains("LoadBuffer: surface format 11 is not 32-bit"));
}

double SlowRealClock()
{
    g_Real += 20; // every surface takes 20 ms to load
    return g_Real;
}

TEST_F(TextureManagerTest, PreloadingByPrefixSpendsAFrameBudget)
{
    Build();
    // A prefix that matches no surface does not start preloading.
    m_Manager.PreloadSurfacesByPrefix("none/");
    EXPECT_FALSE(m_Manager.IsPreloading());
    // Files on disk that are not described surfaces are not preloaded.
    fixtures::WriteBytes("img/sub/e.png", fixtures::MakePng(m_Picture, 64, 32)); // not a described surface
    m_Manager.PreloadSurfacesByPrefix("img/");
    ASSERT_TRUE(m_Manager.IsPreloading());
    // Each preload step reads the slow clock, which advances 20 ms per call.
    m_Manager.SetClocks(&FrameClock, &SlowRealClock);
    int frames = 0;
    while (m_Manager.IsPreloading() && frames < 100) {
        m_Manager.PreloadStep();
        ++frames;
    }
    // Six described surfaces under img/ take one frame each.
    EXPECT_EQ(frames, 6); // one surface per frame: a, b, c, d, p.pvr and rgba.pvr
    for (const char* id : {"a", "b", "c", "d", "p"})
        EXPECT_TRUE(m_Manager.GetItem(id)->GetSurface()->IsValid()) << id;
    m_Manager.PreloadSurfacesByPrefix("img/");
    // Stopping ends a preload that was just started.
    m_Manager.StopSurfacesPreloading();
    EXPECT_FALSE(m_Manager.IsPreloading());
}

TEST_F(TextureManagerTest, LocalizedImagesTakeTheirSizeFromTheLanguageFile)
{
    core::CGamePack& pack = core::CGamePack::Instance();
    ASSERT_TRUE(g_LanguageSet && pack.IsLanguageSet()) << "LANG is set to de_DE above, before the pack opens";
    fixtures::WriteBytes("img/half_2!.png", fixtures::MakePng(m_Picture, 64, 32));
    // The language copy of the picture is 128 × 48 instead of 64 × 32.
    const std::string local = std::string("!langs/") + pack.GetLanguage() + "/img/half_2!.png";
    fixtures::WriteBytes(local, fixtures::MakePng(fixtures::MakeTestPicture(128, 48), 128, 48));
    Build("<surface path=\"img/half_2!.png\"/>", "<image id=\"half\" path=\"img/half_2!.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\"/>");
    CTexture* half = m_Manager.GetItem("half");
    ASSERT_NE(half, nullptr);
    // The surface takes its size from the language file, and two columns by one row give 64 × 24
    // images.
    EXPECT_EQ(half->GetSurface()->GetWidth(), 128);
    EXPECT_EQ(half->GetWidth(), 64);
    EXPECT_EQ(half->GetHeight(), 24);
    EXPECT_FALSE(half->IsAnimated());
    EXPECT_STREQ(m_Manager.GetItemId(half), "half");
    EXPECT_EQ(m_Manager.GetItem("half"), half);
    EXPECT_NE(half->GetSurface()->GetTexture(), nullptr);
}

// Frame lookups on a hand-made record: loop of three frames of 100 ms.
TEST(Texture, FrameByTimeAndTimeByFrame)
{
    // Three frames of 100 ms each make TotalTime 300.
    core::TextureInfo* r = core::TextureInfo::CreateSingle(8, 8);
    r->AnimType = core::TextureInfo::AnimLoop;
    r->FrameCount = 3;
    r->MapLength = 3;
    for (int i = 0; i < 3; ++i) {
        r->FrameDelays[i] = 100;
        r->FrameMap[i] = uint8_t(i);
    }
    r->TotalTime = 300;
    CTexture t;
    t.SetRecord(r, true);
    // Times wrap modulo 300 (301 gives frame 0), exactly 300 gives -1, and negative times give
    // frame 0.
    const std::pair<int, int> loop[] = {{0, 0}, {150, 1}, {299, 2}, {300, -1}, {301, 0}, {-5, 0}, {INT32_MIN, 0}};
    for (auto [time, frame] : loop)
        EXPECT_EQ(t.GetFrameByTime(time), frame) << time;
    // The start time of a frame is the sum of the earlier delays; an out-of-range frame gives 0.
    EXPECT_EQ(t.GetTimeByFrame(2), 200);
    EXPECT_EQ(t.GetTimeByFrame(3), 0);
    r->AnimType = core::TextureInfo::AnimOnce;
    // Played once, the animation stays on the last frame from 300 on.
    EXPECT_EQ(t.GetFrameByTime(300), 2);
    EXPECT_EQ(t.GetFrameByTime(1000), 2);
    // A loop whose frames all last 0 ms: no division by zero.
    r->AnimType = core::TextureInfo::AnimLoop;
    for (int i = 0; i < 3; ++i)
        r->FrameDelays[i] = 0;
    r->TotalTime = 0;
    // With all delays 0 and a total of 0, the lookup gives -1.
    EXPECT_EQ(t.GetFrameByTime(50), -1);
    CTexture copy(t);
    // SetRecord was told the texture owns its record, so a copy gets its own record.
    EXPECT_NE(copy.GetRecord(), t.GetRecord()); // an owned record is copied
    EXPECT_EQ(copy.EnumFrames(), 3);
}

} // namespace
