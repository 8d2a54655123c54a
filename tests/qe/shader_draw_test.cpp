// Shader drawing on the recording device: when the capture starts and ends, what reaches the
// device, and the paths that must leave the frame alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../graphics/device_test_helpers.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "misc/poly.h"
#include "grey_shader.h"
#include "qe/shader_draw.h"

namespace {

using namespace qz;
using device::Call;
using device::CRecordingDevice;
using graphics::Vertex;
using qe::CShaderDraw;

struct ShaderDrawTest : ::testing::Test {
    void SetUp() override
    {
        device = qz::testing::UseRecordingDevice();
        ASSERT_NE(device, nullptr);
        renderer = std::make_unique<graphics::CRenderer>();
        ASSERT_TRUE(renderer->InitWindow(false, true, 320, 200));
        // Read back from CDirect3D after InitWindow, so the pointer is the device the renderer
        // draws through once its window is set up, not the one handed out before.
        device = static_cast<CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice());
        ASSERT_TRUE(renderer->BeginScene());
        std::ofstream(folder / "grey.hlsl") << qetest::GreyShader();
        // Cleared last, so calls made by window setup and BeginScene never count in a test.
        device->ClearCalls();
    }
    void TearDown() override
    {
        // The scene is ended before the renderer goes, unused surfaces are purged, and only then
        // is the device released, so each test starts from a fresh device.
        renderer->EndScene();
        renderer.reset();
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
        graphics::CDirect3D::Instance()->Release(false);
    }
    // Draws that reached the device since the last call.
    size_t Draws()
    {
        // Flushing first pushes batched primitives to the device before counting, and clearing
        // afterwards makes each call count only what reached the device since the previous one.
        renderer->Flush();
        const size_t n = device->CountCalls(Call::DrawPrimitiveUP);
        device->ClearCalls();
        return n;
    }
    std::string ShaderPath() const { return (folder / "grey.hlsl").string(); }

    qz::testing::TempFolder folder{"qz_shader_draw_"};
    CRecordingDevice* device = nullptr;
    std::unique_ptr<graphics::CRenderer> renderer;
};

TEST_F(ShaderDrawTest, ACaptureClearsOnceAndIsFlushedThroughTheShaderOnAFullScreenQuad)
{
    CShaderDraw draw;
    ASSERT_TRUE(draw.IsShadersEnabled());
    ASSERT_TRUE(draw.LoadShader(ShaderPath().c_str()));
    // Two starts in a row: the capture's clear reaches the device as one draw, so a count of one
    // shows the second start did nothing.
    draw.StartSurface(renderer.get());
    draw.StartSurface(renderer.get());
    EXPECT_TRUE(draw.IsActive());
    ASSERT_NE(draw.GetSurface(), nullptr);
    EXPECT_EQ(draw.GetSurfaceSize(), misc::Vector<int>(320, 200));
    EXPECT_EQ(Draws(), 1u) << "the second start neither clears again nor starts again";

    // Set while capturing, so the check below can show the flush puts this mode back.
    renderer->SetBlendMode(graphics::BlendAdditive);
    draw.FlushSurface(renderer.get());
    EXPECT_FALSE(draw.IsActive());
    const auto draws = device->CallsOf(Call::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->A, uint32_t(device::PtTriangleList));
    // A triangle list of 2 primitives, so the data must be exactly 6 vertices.
    EXPECT_EQ(draws[0]->B, 2u);
    ASSERT_EQ(draws[0]->Data.size(), 6 * sizeof(Vertex));
    Vertex v[6];
    std::memcpy(v, draws[0]->Data.data(), sizeof v);
    // The quad is offset by half a pixel: corners at -0.5 and width or height minus 0.5 (320 gives
    // 319.5, 200 gives 199.5), with texture coordinate 1 at the far corner.
    EXPECT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(v[0].y, -0.5f);
    EXPECT_EQ(v[5].x, 319.5f);
    EXPECT_EQ(v[5].y, 199.5f);
    EXPECT_EQ(v[5].u, 1.f);
    EXPECT_EQ(v[5].v, 1.f);
    // The shader was on for the quad and is off for what follows; the stack's blend mode is back.
    const auto shaders = device->CallsOf(Call::SetPixelShader);
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_NE(shaders.front()->Object, nullptr);
    EXPECT_EQ(renderer->GetBatcher()->GetPendingBlendMode(), graphics::BlendAdditive);
    renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, 10.f, 10.f)),
                                graphics::Color(255, 255, 0, 0));
    renderer->Flush();
    EXPECT_EQ(device->GetCurrentPixelShader(), nullptr);
    device->ClearCalls();

    // With no capture running, a flush must neither draw nor change the render target.
    draw.FlushSurface(renderer.get());
    EXPECT_EQ(Draws(), 0u) << "no capture, nothing to draw";
    EXPECT_EQ(device->CountCalls(Call::SetRenderTarget), 0u);
}

TEST_F(ShaderDrawTest, TheSurfaceFollowsTheWindowSizeAndComesBackAfterTheDeviceLetItGo)
{
    CShaderDraw draw;
    draw.StartSurface(renderer.get());
    draw.FlushSurface(renderer.get());
    graphics::CSurface* first = draw.GetSurface();
    draw.StartSurface(renderer.get());
    draw.FlushSurface(renderer.get());
    // The same surface object comes back on the next frame while the window size is unchanged.
    EXPECT_EQ(draw.GetSurface(), first) << "reused from frame to frame";

    // The scene has to end before the window is set up again at 400x300.
    renderer->EndScene();
    ASSERT_TRUE(renderer->InitWindow(false, true, 400, 300));
    ASSERT_TRUE(renderer->BeginScene());
    draw.StartSurface(renderer.get());
    EXPECT_EQ(draw.GetSurfaceSize(), misc::Vector<int>(400, 300));
    ASSERT_NE(draw.GetSurface(), nullptr);
    EXPECT_EQ(draw.GetSurface()->GetWidth(), 400);
    // The quad follows the new size: 400 - 0.5 = 399.5 and 300 - 0.5 = 299.5; vertices 2 and 5 sit
    // on the right edge, 1 and 5 on the bottom edge.
    EXPECT_EQ(CShaderDraw::GetQuad()[5].x, 399.5f);
    EXPECT_EQ(CShaderDraw::GetQuad()[5].y, 299.5f);
    EXPECT_EQ(CShaderDraw::GetQuad()[2].x, 399.5f);
    EXPECT_EQ(CShaderDraw::GetQuad()[1].y, 299.5f);
    draw.FlushSurface(renderer.get());

    // A device loss takes the render targets' textures: the next start makes the surface again.
    renderer->ReleaseDeviceResources(true);
    // The surface object outlives the release, but its texture is gone until the next start makes
    // it again.
    EXPECT_EQ(draw.GetSurface()->PeekTexture(), nullptr);
    draw.StartSurface(renderer.get());
    ASSERT_NE(draw.GetSurface(), nullptr);
    EXPECT_NE(draw.GetSurface()->PeekTexture(), nullptr);
    draw.FlushSurface(renderer.get());
}

TEST_F(ShaderDrawTest, WithoutPixelShader2OrWithAnEmptyWindowTheFrameIsLeftAlone)
{
    // Pixel shader 1.4 is below 2.0, so shaders are off and every call on this object, Init
    // included, leaves no surface, no draw and no render target change.
    device->SetPixelShaderVersion(device::PixelShaderVersion(1, 4));
    CShaderDraw old;
    EXPECT_FALSE(old.IsShadersEnabled());
    old.Init();
    old.StartSurface(renderer.get());
    old.SetTargetShaderSurface(renderer.get(), false);
    old.FlushSurface(renderer.get());
    EXPECT_EQ(old.GetSurface(), nullptr);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(device->CountCalls(Call::SetRenderTarget), 0u);

    device->SetPixelShaderVersion(device::PixelShaderVersion(2, 0));
    CShaderDraw draw;
    renderer->EndScene();
    // A 0x0 window, even with shader 2.0 back, gives nothing to capture, so the start makes no
    // surface.
    ASSERT_TRUE(renderer->InitWindow(false, true, 0, 0));
    ASSERT_TRUE(renderer->BeginScene());
    draw.StartSurface(renderer.get());
    EXPECT_FALSE(draw.IsActive()) << "a minimised window captures nothing";
    EXPECT_EQ(draw.GetSurface(), nullptr);
}

TEST_F(ShaderDrawTest, ShaderValuesNeedALoadedShaderAndInitMakesTheSurface)
{
    CShaderDraw draw;
    // Before any shader loads, and after loads that fail (a missing file or a null path), setting
    // a value sends no constant.
    draw.SetShaderValue("amount", 1.f);
    EXPECT_EQ(device->CountCalls(Call::SetPixelShaderConstantF), 0u);
    EXPECT_FALSE(draw.LoadShader((folder / "missing.hlsl").string().c_str()));
    EXPECT_FALSE(draw.LoadShader(nullptr));
    draw.SetShaderValue("amount", 1.f);
    EXPECT_EQ(device->CountCalls(Call::SetPixelShaderConstantF), 0u);
    ASSERT_TRUE(draw.LoadShader(ShaderPath().c_str()));
    device->ClearCalls();
    // Only the name the shader knows sends a constant; an unknown name and a null name send
    // nothing, hence exactly one.
    draw.SetShaderValue("amount", 0.5f);
    draw.SetShaderValue("nothing", 0.5f);
    draw.SetShaderValue(nullptr, 0.5f);
    EXPECT_EQ(device->CountCalls(Call::SetPixelShaderConstantF), 1u);

    // Init makes the surface without starting a capture; the later start then sizes it to the
    // 320x200 window.
    draw.Init();
    ASSERT_NE(draw.GetSurface(), nullptr);
    EXPECT_FALSE(draw.IsActive());
    draw.StartSurface(renderer.get());
    EXPECT_EQ(draw.GetSurfaceSize(), misc::Vector<int>(320, 200));
    EXPECT_EQ(draw.GetSurface()->GetWidth(), 320);
    draw.FlushSurface(renderer.get());
}

} // namespace
