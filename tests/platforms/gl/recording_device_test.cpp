/*
 * Exercises the recording device, which CRecordingSystem makes without a window. The tests cover
 * locking a texture and reading the same bytes through its surface, row sizes of compressed and
 * plain formats, Reset being refused while render targets live, the lost and not-reset states,
 * reading back a cleared target, the recording of draws with copies of their vertex bytes, and
 * textures outliving their device.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platforms/gl/recording_device.h"

using namespace qz::device;

namespace {

// device is the same object as raw, cast so the tests can reach CallsOf and ReportLost. raw is
// kept for Release.
struct Fixture : ::testing::Test {
    void SetUp() override
    {
        PresentParameters p;
        p.Windowed = true;
        ASSERT_EQ(system.CreateDevice(0, nullptr, CreateSoftwareVertexProcessing, &p, &raw), Ok);
        device = static_cast<CRecordingDevice*>(raw);
        EXPECT_EQ(p.BackBufferWidth, 800u); // a windowed device takes the window's size
    }
    // Releases raw, so a test that releases the device itself must leave a new one in raw.
    void TearDown() override { raw->Release(); }
    CRecordingSystem system;
    IDevice* raw = nullptr;
    CRecordingDevice* device = nullptr;
};

TEST_F(Fixture, TextureLockKeepsBytesAndSurfacesShareThem)
{
    ITexture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, FmtA8R8G8B8, PoolManaged, &t), Ok);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, LockDiscard | LockNoSysLock), Ok);
    // Four texels of 4 bytes each make a 16-byte row.
    EXPECT_EQ(lr.Pitch, 16);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), ErrInvalidCall); // already locked
    // At 16 bytes a row, uint32 index 5 is row 1, column 1, which the surface lock below must read
    // back.
    static_cast<uint32_t*>(lr.Bits)[5] = 0x11223344u;
    ASSERT_EQ(t->UnlockRect(0), Ok);
    EXPECT_EQ(t->UnlockRect(0), ErrInvalidCall);

    ISurface* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &s), Ok);
    t->Release(); // the surface keeps the texture's memory alive
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), Ok);
    EXPECT_EQ(static_cast<uint32_t*>(lr.Bits)[5], 0x11223344u);
    s->UnlockRect();
    s->Release();
}

TEST_F(Fixture, CompressedRowsAreBlockRows)
{
    // A DXT1 block covers 4 x 4 texels in 8 bytes, and DXT3 and DXT5 blocks take 16. So width 8 in
    // DXT5 is two blocks (32 bytes), and height 8 is two block rows. R5G6B5 uses 2 bytes per
    // texel.
    EXPECT_EQ(RowBytes(FmtDXT1, 4), 8u);
    EXPECT_EQ(RowBytes(FmtDXT5, 8), 32u);
    EXPECT_EQ(RowCount(FmtDXT3, 8), 2u);
    EXPECT_EQ(RowBytes(FmtR5G6B5, 3), 6u);
}

TEST_F(Fixture, ResetRefusedWhileRenderTargetsLive)
{
    ITexture* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &rt), Ok);
    EXPECT_EQ(rt->LockRect(0, nullptr, nullptr, 0), ErrInvalidCall); // render targets are not lockable
    PresentParameters p;
    // Reset is refused while the default-pool render target lives and accepted once it is
    // released.
    EXPECT_EQ(device->Reset(&p), ErrInvalidCall);
    rt->Release();
    EXPECT_EQ(device->Reset(&p), Ok);
}

TEST_F(Fixture, LostDeviceFailsScenesUntilReset)
{
    // ReportLost(false) leaves the device lost, so scenes and Reset fail. ReportLost(true) moves
    // it to not-reset, where Reset brings it back to Ok.
    device->ReportLost(false);
    EXPECT_EQ(device->TestCooperativeLevel(), ErrDeviceLost);
    EXPECT_EQ(device->BeginScene(), ErrDeviceLost);
    PresentParameters p;
    EXPECT_TRUE(Failed(device->Reset(&p)));
    device->ReportLost(true);
    EXPECT_EQ(device->TestCooperativeLevel(), ErrDeviceNotReset);
    EXPECT_EQ(device->Reset(&p), Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), Ok);
    EXPECT_EQ(device->BeginScene(), Ok);
}

TEST_F(Fixture, ClearAndReadBackOfRenderTarget)
{
    ITexture* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &rt), Ok);
    ISurface* level = nullptr;
    rt->GetSurfaceLevel(0, &level);
    ASSERT_EQ(device->SetRenderTarget(0, level), Ok);
    device->Clear(ClearTarget, 0x80FF0000u, 0, 0);
    ISurface* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, FmtA8R8G8B8, PoolSystemMem, &copy), Ok);
    ASSERT_EQ(device->GetRenderTargetData(level, copy), Ok);
    LockedRect lr;
    copy->LockRect(&lr, nullptr, LockReadOnly);
    // The clear fills every pixel, so the last of the four reads back the full ARGB value, alpha
    // included.
    EXPECT_EQ(static_cast<uint32_t*>(lr.Bits)[3], 0x80FF0000u);
    copy->UnlockRect();
    copy->Release();
    level->Release();
    rt->Release();
}

TEST_F(Fixture, DrawKeepsVertexBytes)
{
    float v[2][8] = {{1, 2, 0, 1, 0, 0, 0, 0}, {3, 4, 0, 1, 0, 0, 1, 1}};
    device->BeginScene();
    // Two 32-byte vertices make one line. The recorded call must hold a 64-byte copy that matches
    // them, with A holding the primitive type.
    EXPECT_EQ(device->DrawPrimitiveUP(PtLineList, 1, v, 32), Ok);
    auto draws = device->CallsOf(Call::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->A, uint32_t(PtLineList));
    ASSERT_EQ(draws[0]->Data.size(), 64u);
    EXPECT_EQ(std::memcmp(draws[0]->Data.data(), v, 64), 0);
}

TEST_F(Fixture, ObjectsMayOutliveTheirDevice)
{
    ITexture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, FmtA8R8G8B8, PoolManaged, &t), Ok);
    device->SetTexture(0, t);
    // The device is released while a texture is still bound and referenced, and the texture is
    // released afterwards.
    raw->Release();
    raw = nullptr;
    t->Release();
    PresentParameters p;
    ASSERT_EQ(system.CreateDevice(0, nullptr, 0, &p, &raw), Ok); // for TearDown
}

} // namespace
