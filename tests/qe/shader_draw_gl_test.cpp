// Shader drawing on the OpenGL device: a frame captured and flushed through a greyscale shader is
// the normal frame in grey, pixel for pixel, the right way up; also after the device was lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "../graphics/gl_renderer_window.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "misc/poly.h"
#include "grey_shader.h"
#include "qe/shader_draw.h"
#include "support/work_folder.h"

namespace {

using namespace qz;
using graphics::Color;

constexpr int kW = 96, kH = 64;

// Three colours in places that a flipped or shifted copy would not match.
void DrawScene(graphics::CRenderer& r)
{
    r.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, 40.f, 20.f)), Color(255, 255, 0, 0));
    r.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(60.f, 40.f, 36.f, 24.f)), Color(255, 0, 255, 0));
    r.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.f, 50.f, 30.f, 14.f)), Color(255, 0, 0, 255));
    r.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(45.f, 5.f, 1.f, 1.f)), Color(255, 200, 100, 50));
}

int Channel(uint32_t argb, int shift)
{
    return int(argb >> shift & 0xFF);
}

struct ShaderDrawGL : ::testing::Test {
    void SetUp() override
    {
        window = std::make_unique<qz::testing::GLRendererWindow>(kW, kH);
        ASSERT_TRUE(window->Open());
        std::ofstream(folder / "grey.hlsl") << qetest::GreyShader();
    }
    void TearDown() override
    {
        window.reset();
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
    }
    std::vector<uint32_t> Frame(qe::CShaderDraw* draw)
    {
        graphics::CRenderer& r = window->Renderer();
        EXPECT_TRUE(r.BeginScene());
        r.Clear(Color(0xFF000000u));
        if (draw)
            draw->StartSurface(&r);
        DrawScene(r);
        if (draw)
            draw->FlushSurface(&r);
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> pixels = window->ReadFrame(w, h);
        r.EndScene();
        EXPECT_EQ(w, uint32_t(kW));
        EXPECT_EQ(h, uint32_t(kH));
        return pixels;
    }
    // Every pixel of `grey` is the luminance of the same pixel of `plain`, in all three channels.
    static void ExpectGreyCopy(const std::vector<uint32_t>& plain, const std::vector<uint32_t>& grey)
    {
        ASSERT_EQ(plain.size(), grey.size());
        int wrong = 0;
        for (size_t i = 0; i < plain.size() && wrong < 5; ++i) {
            const uint32_t p = plain[i], g = grey[i];
            const int lum = int(std::lround(0.299 * Channel(p, 16) + 0.587 * Channel(p, 8) + 0.114 * Channel(p, 0)));
            for (int shift : {16, 8, 0})
                if (std::abs(Channel(g, shift) - lum) > 3) {
                    ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << ": " << std::hex << g << " for " << p;
                    ++wrong;
                    break;
                }
        }
    }

    qz::testing::TempFolder folder{"qz_shader_draw_gl_"};
    std::unique_ptr<qz::testing::GLRendererWindow> window;
};

TEST_F(ShaderDrawGL, TheCapturedFrameComesBackGreyPixelForPixelTheRightWayUp)
{
    const std::vector<uint32_t> plain = Frame(nullptr);
    ASSERT_EQ(plain[0] | 0xFF000000u, 0xFFFF0000u) << "red at the top left";
    ASSERT_EQ(plain[size_t(kH - 1) * kW + kW - 1] | 0xFF000000u, 0xFF00FF00u) << "green at the bottom right";

    qe::CShaderDraw draw;
    ASSERT_TRUE(draw.IsShadersEnabled());
    ASSERT_TRUE(draw.LoadShader((folder / "grey.hlsl").string().c_str()));
    draw.SetShaderValue("amount", 1.f);
    ExpectGreyCopy(plain, Frame(&draw));

    // Without the effect's strength the shader passes the frame through unchanged.
    draw.SetShaderValue("amount", 0.f);
    const std::vector<uint32_t> through = Frame(&draw);
    for (size_t i = 0; i < plain.size(); i += 7)
        ASSERT_TRUE(qz::testing::NearArgb(through[i] | 0xFF000000u, plain[i] | 0xFF000000u, 2)) << i;

    // A lost device takes the surface's texture: the next capture makes it again.
    draw.SetShaderValue("amount", 1.f);
    device::IDevice* dev = graphics::CDirect3D::Instance()->GetDevice();
    dev->ReportLost(false);
    EXPECT_FALSE(window->Renderer().BeginScene());
    EXPECT_FALSE(window->Renderer().BeginScene());
    dev->ReportLost(true);
    ExpectGreyCopy(plain, Frame(&draw));
}

} // namespace
