// Where the OpenGL device draws the back buffer: into the window itself when both are the same size
// (Present is then a swap alone), else into a picture of its own that Present stretches into the
// window. Either way the frame reads back the same, top row first.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_test_window.h"

using namespace qz::device;

namespace {

// Not square, so that a picture turned on its side or upside down cannot match.
constexpr int kW = 64, kH = 48;
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
// The blue quad covers the whole target, cut down to this rectangle: in the upper half.
constexpr Rect kScissor{24, 4, 40, 12};

struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// Red in the top left corner, green in the bottom right, blue where the scissor lets it.
uint32_t Expected(int x, int y)
{
    if (x < 16 && y < 8)
        return kRed;
    if (x >= 48 && y >= 40)
        return kGreen;
    if (x >= kScissor.left && x < kScissor.right && y >= kScissor.top && y < kScissor.bottom)
        return kBlue;
    return kBlack;
}

class BackBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<qz::testing::HiddenGLWindow>(kW, kH);
        ASSERT_NE(window->Get(), nullptr) << window->Error();
        system = CreateOpenGLSystem();
        PresentParameters params;
        params.Windowed = true;
        ASSERT_EQ(system->CreateDevice(0, window->Get(), CreateSoftwareVertexProcessing, &params, &device), Ok);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), Ok);
    }
    void TearDown() override
    {
        if (backBuffer)
            backBuffer->Release();
        if (device)
            device->Release();
        system.reset();
        window.reset();
    }

    void Quad(float x0, float y0, float x1, float y1, uint32_t argb)
    {
        // Shifted by Direct3D 9's half pixel, as the renderer hands vertices over.
        x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
        const Vertex quad[6] = {{x0, y0, 0, 1, argb, 0, 0, 0}, {x1, y0, 0, 1, argb, 0, 0, 0},
                                {x0, y1, 0, 1, argb, 0, 0, 0}, {x0, y1, 0, 1, argb, 0, 0, 0},
                                {x1, y0, 0, 1, argb, 0, 0, 0}, {x1, y1, 0, 1, argb, 0, 0, 0}};
        EXPECT_EQ(device->DrawPrimitiveUP(PtTriangleList, 2, quad, sizeof(Vertex)), Ok);
    }

    // A frame up to EndScene, not yet presented.
    void DrawFrame()
    {
        ASSERT_EQ(device->BeginScene(), Ok);
        device->Clear(ClearTarget, kBlack, 0, 0);
        device->SetRenderState(RsAlphaBlendEnable, 0);
        device->SetFVF(FvfSprite);
        device->SetTexture(0, nullptr);
        Quad(0, 0, 16, 8, kRed);
        Quad(48, 40, kW, kH, kGreen);
        device->SetScissorRect(&kScissor);
        device->SetRenderState(RsScissorTestEnable, 1);
        Quad(0, 0, kW, kH, kBlue);
        device->SetRenderState(RsScissorTestEnable, 0);
        ASSERT_EQ(device->EndScene(), Ok);
    }

    // The back buffer as the device hands it back, top row first.
    std::vector<uint32_t> ReadBackBuffer()
    {
        ISurface* copy = nullptr;
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(kW, kH, FmtA8R8G8B8, PoolSystemMem, &copy), Ok);
        LockedRect lr;
        if (copy && device->GetRenderTargetData(backBuffer, copy) == Ok &&
            copy->LockRect(&lr, nullptr, LockReadOnly) == Ok) {
            for (int y = 0; y < kH; ++y)
                std::memcpy(&pixels[size_t(y) * kW], static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch, kW * 4);
            copy->UnlockRect();
        }
        if (copy)
            copy->Release();
        return pixels;
    }

    // The window's own back buffer, top row first (OpenGL keeps the bottom row first).
    static std::vector<uint32_t> ReadWindow(int width = kW, int height = kH)
    {
        std::vector<uint32_t> rows(size_t(width) * size_t(height)), pixels(rows.size());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(width)], &rows[size_t(height - 1 - y) * size_t(width)],
                        size_t(width) * 4);
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
        return pixels;
    }

    // How many pixels differ from the expected frame; the first few are named.
    static int Wrong(const std::vector<uint32_t>& pixels, const char* what)
    {
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (pixels[size_t(y) * kW + size_t(x)] != Expected(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                                  << pixels[size_t(y) * kW + size_t(x)] << ", expected " << Expected(x, y);
        return wrong;
    }

    std::unique_ptr<qz::testing::HiddenGLWindow> window;
    std::unique_ptr<ISystem> system;
    IDevice* device = nullptr;
    ISurface* backBuffer = nullptr;
};

// The frame is in the window before Present, the right way up: Present has nothing to copy.
TEST_F(BackBufferTest, AFrameTheSizeOfTheWindowIsDrawnStraightIntoIt)
{
    for (int frame = 0; frame < 2; ++frame) {
        DrawFrame();
        EXPECT_EQ(Wrong(ReadWindow(), "window"), 0) << "frame " << frame;
        EXPECT_EQ(Wrong(ReadBackBuffer(), "back buffer"), 0) << "frame " << frame;
        ASSERT_EQ(device->Present(), Ok);
    }
}

// A window resized since the device was made: the frame keeps its size and only Present puts it
// into the window; it reads back as before, and again once the window has its size back.
TEST_F(BackBufferTest, AFrameOfAnotherSizeThanTheWindowIsDrawnApartAndReadsBackTheSame)
{
    SDL_SetWindowSize(window->Get(), kW + 16, kH + 16);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window->Get(), &w, &h);
    ASSERT_EQ(w, kW + 16);
    DrawFrame();
    EXPECT_EQ(Wrong(ReadBackBuffer(), "back buffer"), 0);
    const std::vector<uint32_t> inWindow = ReadWindow(w, h);
    EXPECT_EQ(std::count(inWindow.begin(), inWindow.end(), kRed), 0) << "the frame went into a window of another size";
    ASSERT_EQ(device->Present(), Ok);

    SDL_SetWindowSize(window->Get(), kW, kH);
    DrawFrame();
    EXPECT_EQ(Wrong(ReadWindow(), "window"), 0);
    EXPECT_EQ(Wrong(ReadBackBuffer(), "back buffer"), 0);
}

} // namespace
