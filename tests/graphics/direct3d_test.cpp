/*
 * Checks how the CDirect3D singleton manages the recording device. Registered holders are told to
 * release and restore their objects when the device is created, reset after a loss, and released.
 * Failed creates and resets are logged with their result code, and a failed reset keeps the old
 * device. The present parameters differ between full-screen and windowed start. All tests share
 * the singleton, so each one ends with Release(false).
 */
#include <gtest/gtest.h>

#include <vector>

#include "device_test_helpers.h"
#include "graphics/direct3d.h"

using namespace qz::device;
using qz::graphics::CDirect3D;
using qz::graphics::IDeviceObjectHolder;

namespace {

// Records every notification in order, so a test can compare the exact release and restore
// sequence.
struct Holder : IDeviceObjectHolder {
    std::vector<std::string> events;
    void ReleaseDeviceObjects(bool renderTargetsOnly) override
    {
        events.push_back(renderTargetsOnly ? "release targets" : "release all");
    }
    void RestoreDeviceObjects() override { events.push_back("restore"); }
};

// The factory's system fails its next create with ErrNotAvailable, so InitDevice through it
// returns false and leaves no device.
std::unique_ptr<ISystem> FailingSystem()
{
    auto s = std::make_unique<CRecordingSystem>();
    s->FailNextCreate(ErrNotAvailable);
    return s;
}

TEST(Direct3D, HoldersFollowTheDeviceLife)
{
    Holder holder;
    auto* d3d = CDirect3D::Instance();
    d3d->AddDeviceObjectHolder(&holder);
    auto* device = qz::testing::UseRecordingDevice(); // releases what was there, then creates
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(holder.events, (std::vector<std::string>{"release all", "restore"}));
    EXPECT_EQ(d3d->GetCaps().PixelShaderVersion, PixelShaderVersion(2, 0));
    ASSERT_NE(d3d->GetDefaultRenderTarget(), nullptr);

    // The shell reports a loss; the renderer's reset path releases the targets and resets.
    holder.events.clear();
    // The loss is reported on the device first. Release(true) then drops only the render targets,
    // which is why the default render target becomes null here.
    device->ReportLost(true);
    d3d->Release(true);
    EXPECT_EQ(d3d->GetDefaultRenderTarget(), nullptr);
    // A device already exists, so InitDevice resets it instead of creating one. The pointer stays
    // equal, and the holder sees "release targets" rather than "release all".
    ASSERT_TRUE(d3d->InitDevice(nullptr, 0, 0, false));
    EXPECT_EQ(d3d->GetDevice(), device); // the same device, reset
    EXPECT_EQ(device->TestCooperativeLevel(), Ok);
    EXPECT_EQ(holder.events, (std::vector<std::string>{"release targets", "restore"}));

    // Once removed, the holder is not notified by the full release, so its two recorded events
    // remain.
    d3d->RemoveDeviceObjectHolder(&holder);
    d3d->Release(false);
    EXPECT_EQ(d3d->GetDevice(), nullptr);
    EXPECT_EQ(holder.events.size(), 2u); // no longer told
}

TEST(Direct3D, FailedCreateAndResetAreLogged)
{
    qz::testing::LogCapture log;
    auto* d3d = CDirect3D::Instance();
    d3d->SetSystemFactory(&FailingSystem);
    EXPECT_FALSE(d3d->InitDevice(nullptr, 1024, 768, true));
    EXPECT_EQ(d3d->GetDevice(), nullptr);
    EXPECT_TRUE(log.Contains("[graphics][3]: Create D3D device failed, result: 8876086a\n"));

    auto* device = qz::testing::UseRecordingDevice();
    ASSERT_NE(device, nullptr);
    ITexture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &target), Ok);
    // A render target still alive makes the reset fail; the old device stays for the next try.
    EXPECT_FALSE(d3d->InitDevice(nullptr, 0, 0, false));
    EXPECT_TRUE(log.Contains("[graphics][3]: Reset D3D device failed, result: 8876086c\n"));
    EXPECT_EQ(d3d->GetDevice(), device);
    target->Release();
    EXPECT_TRUE(d3d->InitDevice(nullptr, 0, 0, false));
    d3d->Release(false);
}

TEST(Direct3D, FullScreenAsksForTheSizeWindowedForTheWindows)
{
    auto* device = qz::testing::UseRecordingDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->GetPresentParameters().Windowed);
    auto* d3d = CDirect3D::Instance();
    d3d->Release(true);
    ASSERT_TRUE(d3d->InitDevice(nullptr, 1280, 1024, true));
    const auto& p = device->GetPresentParameters();
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferWidth, 1280u);
    EXPECT_EQ(p.BackBufferFormat, FmtX8R8G8B8);
    EXPECT_EQ(p.PresentationInterval, PresentIntervalImmediate);
    d3d->Release(false);
}

} // namespace
