// A decoded video frame drawn as a texture through the OpenGL device, checked by reading the
// back buffer: the main-thread Theora video and the kit's player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "../platforms/gl/gl_test_window.h"
#include "core/time_manager.h"
#include "fixtures/theorawriter.h"
#include "graphics/direct3d.h"
#include "graphics/opaque_video.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "graphics/video_player.h"
#include "platforms/video/video_manager.h"
#include "support/work_folder.h"

namespace {

using namespace qz;
using namespace qz::device;
using namespace qz::graphics;

constexpr int kSize = 64;
double g_Now = 0;

// Compares only the three low bytes of two ARGB values and ignores alpha. For example, 0xFF102030
// against 0x00182030 differs by 8 in its top colour byte, which is within the default 10, so the
// result is true. A tolerance of 0 demands exact colour bytes.
bool Near(uint32_t a, uint32_t b, int tolerance = 10)
{
    for (int s = 0; s <= 16; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

// Each test gets a hidden GL window with the device initialised over it, render states restored
// and a scene begun. It also gets a 32x32 Theora clip of solid frames in a fresh work folder, and
// a time manager that reads g_Now.
class VideoGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<qz::testing::HiddenGLWindow>(kSize, kSize);
        // The window's error text is printed when creation fails, so a machine without GL shows
        // why the test stopped.
        ASSERT_NE(window->Get(), nullptr) << window->Error();
        d3d = CDirect3D::Instance();
        d3d->SetSystemFactory(nullptr);
        ASSERT_TRUE(d3d->InitDevice(window->Get(), 0, 0, false));
        device = d3d->GetDevice();
        ASSERT_TRUE(batcher.RestoreRenderStates());
        ASSERT_TRUE(batcher.BeginScene());
        // The folder is emplaced before the clip is written under the relative name "clip.ogv".
        // TearDown resets it first, before the device and window go.
        m_Folder.emplace("qz_video_gl_");
        fixtures::TheoraVideoSpec spec;
        spec.width = 32;
        spec.height = 32;
        ASSERT_TRUE(fixtures::WriteVideoFile("clip.ogv", fixtures::MakeTheoraVideo(spec, fixtures::SolidFrames())));
        m_Time = std::make_unique<core::CTimeManager>([] { return g_Now; });
    }
    void TearDown() override
    {
        m_Folder.reset();
        // The device is released while the window it was created on still exists; the window goes
        // last.
        d3d->Release(false);
        window.reset();
    }
    // The surface's texture over the pixels (0, 0) - (32, 32), as the renderer would hand it over.
    void DrawSurface(CSurface* surface)
    {
        // Each corner is moved back half a pixel, the Direct3D 9 pixel-centre convention, so that
        // texel centres land on pixel centres. This lets sampled colours come through unblended.
        auto V = [](float x, float y, float u, float v) {
            Vertex r;
            r.x = x - 0.5f;
            r.y = y - 0.5f;
            r.diffuse = 0xFFFFFFFFu;
            r.u = u;
            r.v = v;
            return r;
        };
        // The two triangles cover the square (0, 0) - (32, 32) with UVs from 0 to 1, so the whole
        // texture is stretched over 32x32 pixels whatever its own size.
        const Vertex quad[] = {V(0, 0, 0, 0), V(32, 0, 1, 0), V(0, 32, 0, 1), V(0, 32, 0, 1), V(32, 0, 1, 0), V(32, 32, 1, 1)};
        // The target is cleared to opaque black first, so any pixel the quad does not cover reads
        // exactly 0xFF000000.
        batcher.Clear(Color(0xFF000000u));
        batcher.SetTexture(0, surface->GetTexture());
        batcher.DrawPrimitives(PtTriangleList, quad, 6);
    }
    // Reads one pixel from the default render target by copying it into a system-memory A8R8G8B8
    // surface and locking that copy. The byte offset is y * Pitch + x * 4: with a pitch of 256,
    // pixel (16, 16) starts at byte 4160. It returns 0 when the surface cannot be created or the
    // copy fails.
    uint32_t ReadPixel(int x, int y)
    {
        // Batched primitives are only queued, so they must be flushed before the target holds the
        // drawn quad.
        batcher.Flush();
        ISurface* target = d3d->GetDefaultRenderTarget();
        SurfaceDesc d = target->GetDesc();
        ISurface* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(d.Width, d.Height, FmtA8R8G8B8, PoolSystemMem, &copy), Ok);
        uint32_t pixel = 0;
        if (copy && !Failed(device->GetRenderTargetData(target, copy))) {
            LockedRect lr;
            copy->LockRect(&lr, nullptr, LockReadOnly);
            std::memcpy(&pixel, static_cast<uint8_t*>(lr.Bits) + size_t(y) * lr.Pitch + size_t(x) * 4, 4);
            copy->UnlockRect();
        }
        if (copy)
            copy->Release();
        return pixel;
    }

    std::unique_ptr<qz::testing::HiddenGLWindow> window;
    CDirect3D* d3d = nullptr;
    IDevice* device = nullptr;
    CPrimitiveBatcher batcher;
    std::optional<qz::testing::WorkFolder> m_Folder;
    std::unique_ptr<core::CTimeManager> m_Time;
};

} // namespace

TEST_F(VideoGLTest, TheoraFrameIsDrawnFromItsTexture)
{
    // Draw is called with no renderer before the texture's surface is read. The test relies on
    // that call leaving the current frame, index 0, in the texture.
    COpaqueVideo video(m_Time.get());
    ASSERT_TRUE(video.LoadFromFile("clip.ogv"));
    video.Draw(nullptr, 0, 0);
    CSurface* surface = video.GetTexture()->GetSurface();
    ASSERT_NE(surface, nullptr);
    DrawSurface(surface);
    EXPECT_TRUE(Near(ReadPixel(16, 16), fixtures::TestFrameColour(0)));
    // (40, 40) lies outside the 32x32 quad, so it must still be exactly the cleared black.
    EXPECT_TRUE(Near(ReadPixel(40, 40), 0xFF000000u, 0));
    // 250 ms at a frame period of 1000 / 30 ms is 7.5 periods, so frame index 7 is expected after
    // the next Draw.
    video.MoveToTime(250);
    video.Draw(nullptr, 0, 0);
    DrawSurface(surface);
    EXPECT_TRUE(Near(ReadPixel(16, 16), fixtures::TestFrameColour(7)));
    video.Release();
}

TEST_F(VideoGLTest, PlayerFrameIsDrawnFromItsTexture)
{
    // The clock is moved to 20 ms and the manager updated before the player exists, as
    // VideoPlayerTest's SetUp does.
    g_Now = 20;
    m_Time->Update();
    CVideoPlayer player(m_Time->GetRootGroup());
    ASSERT_TRUE(player.LoadFromFile("clip.ogv"));
    // Waits up to 20 s of wall time for four decoded frames. If that time passes, the loop just
    // ends and the colour check below fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.GetClip()->GetNumReadyFrames() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // 3.5 periods is 116.7 ms, which falls in the middle of frame 3. This keeps the check away
    // from the 3-to-4 boundary.
    g_Now += 3.5 * 1000.0 / 30.0;
    m_Time->Update();
    player.Update();
    DrawSurface(player.GetSurface());
    EXPECT_TRUE(Near(ReadPixel(16, 16), fixtures::TestFrameColour(3)));
    player.Release();
}

namespace {

// Gives the renderer the hidden window and a fixed kSize x kSize client area; screen mode and
// viewport requests are ignored.
class TestHost : public IRendererHost {
public:
    explicit TestHost(void* window) : m_Window(window) {}
    void* GetWindowHandle() override { return m_Window; }
    void GetClientSize(uint32_t& w, uint32_t& h) override { w = h = kSize; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}

private:
    void* m_Window;
};

} // namespace

// Through the renderer: Draw with a size stretches the picture over that rectangle.
TEST(VideoRendererGLTest, DrawPutsTheFrameIntoItsRectangle)
{
    qz::testing::HiddenGLWindow window(kSize, kSize);
    ASSERT_NE(window.Get(), nullptr) << window.Error();
    // Unlike the fixture, this test installs the OpenGL system factory before the renderer
    // initialises its window.
    CDirect3D::Instance()->SetSystemFactory(&device::CreateOpenGLSystem);
    TestHost host(window.Get());
    auto renderer = std::make_unique<CRenderer>();
    renderer->SetHost(&host);
    renderer->SetSourceResolution(kSize, kSize);
    ASSERT_TRUE(renderer->InitWindow(false, true, kSize, kSize));
    std::optional<qz::testing::WorkFolder> folder(std::in_place, "qz_video_renderer_");
    fixtures::TheoraVideoSpec spec;
    spec.width = 16;
    spec.height = 16;
    ASSERT_TRUE(fixtures::WriteVideoFile("clip.ogv", fixtures::MakeTheoraVideo(spec, fixtures::SolidFrames())));
    core::CTimeManager time([] { return 0.0; });
    {
        COpaqueVideo video(&time);
        ASSERT_TRUE(video.LoadFromFile("clip.ogv"));
        ASSERT_TRUE(renderer->BeginScene());
        // Draws the 16x16 frame stretched to width 32 and height 24 at (8, 8), covering x 8..39
        // and y 8..31. The samples are (20, 20) and (38, 30), which fall inside, and (20, 34)
        // below and (42, 20) to the right, which fall outside. Each is read at index row * kSize +
        // column.
        video.Draw(renderer.get(), 8, 8, 32, 24);
        uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        // With an empty rectangle the whole back buffer comes back as a new[] array; it is copied
        // out and then freed with delete[].
        ASSERT_TRUE(renderer->ReadBackBuffer(misc::Rect<float>(), pixels, w, h));
        std::vector<uint32_t> frame(pixels, pixels + size_t(w) * h);
        delete[] pixels;
        ASSERT_EQ(w, uint32_t(kSize));
        EXPECT_TRUE(Near(frame[20 * kSize + 20], fixtures::TestFrameColour(0)));
        EXPECT_TRUE(Near(frame[30 * kSize + 38], fixtures::TestFrameColour(0)));
        EXPECT_FALSE(Near(frame[34 * kSize + 20], fixtures::TestFrameColour(0)));
        EXPECT_FALSE(Near(frame[20 * kSize + 42], fixtures::TestFrameColour(0)));
        renderer->EndScene();
        // The video is released inside the block, before the folder and the renderer's device
        // resources go.
        video.Release();
    }
    folder.reset();
    renderer->ReleaseDeviceResources(false);
}
