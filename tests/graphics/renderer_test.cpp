/*
 * Tests CRenderer against a recording device installed in SetUp, checking the calls it receives
 * rather than pixels. DrawnVertices flushes the batcher and counts each DrawPrimitiveUP as B
 * primitives times 2 for a line list, or times 3 otherwise. It then clears the record, so each
 * check sees only the draws since the last one. The cases cover aspect scaling with bars, refused
 * window sizes, nine-slice cell counts and bad sizes, draws that must produce nothing, clipping to
 * the window, and byte-identical output from the clipped and unclipped paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device_test_helpers.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_info.h"
#include "graphics/texture_manager.h"

namespace {

using namespace qz;
using graphics::Color;
using graphics::CRenderer;
using graphics::CTexture;
using misc::Rect;

struct RendererTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        renderer = std::make_unique<CRenderer>();
    }
    void TearDown() override
    {
        // Tears down in this order: the renderer first, then unused surfaces are purged, and the
        // device is released last.
        renderer.reset();
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
        graphics::CDirect3D::Instance()->Release(false);
    }
    device::CRecordingDevice* Device() const
    {
        return static_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice());
    }
    // Vertices that reached the device since the last call.
    uint32_t DrawnVertices()
    {
        renderer->Flush();
        uint32_t n = 0;
        for (const auto* call : Device()->CallsOf(device::Call::DrawPrimitiveUP))
            n += call->B * (call->A == device::PtLineList ? 2 : 3);
        Device()->ClearCalls();
        return n;
    }
    std::unique_ptr<CRenderer> renderer;
};

// With keep set, both axes share the smaller ratio: min(1920/1024, 1080/768) = 1.40625, giving
// 1440 wide and bars of (1920-1440)/2 = 240. For 1280x1024 the expected vertical scale is 959/768
// with an offset of 32.5, as 959 + 2*32.5 = 1024. A zero source size gives scale 1 with no offset.
TEST_F(RendererTest, AspectKeepsProportionsWithBars)
{
    struct Case {
        int sw, sh;
        uint32_t w, h;
        bool keep;
        float kx, ky, ox, oy;
    } cases[] = {
        {1024, 768, 1920, 1080, true, 1.40625f, 1.40625f, 240, 0},
        {1024, 768, 1920, 1080, false, 1.875f, 1.40625f, 0, 0},
        {1024, 768, 1280, 1024, true, 1.25f, 959.f / 768.f, 0, 32.5f},
        {1024, 768, 1024, 768, true, 1, 1, 0, 0},
        {0, 0, 1024, 768, true, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CRenderer r;
        r.SetKeepAspect(c.keep);
        r.SetSourceResolution(c.sw, c.sh);
        ASSERT_TRUE(r.InitWindow(false, true, c.w, c.h));
        EXPECT_FLOAT_EQ(r.GetScale().x, c.kx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.GetScale().y, c.ky) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.GetAspectOffset().x, c.ox);
        EXPECT_FLOAT_EQ(r.GetAspectOffset().y, c.oy);
    }
    CRenderer r;
    r.SetSourceResolution(1024, 768);
    r.InitWindow(false, true, 1920, 1080);
    const Rect<float> active = r.GetActiveRect();
    EXPECT_FLOAT_EQ(active.x, 240);
    EXPECT_FLOAT_EQ(active.width, 1440);
    EXPECT_FLOAT_EQ(active.height, 1080);
}

// A size no device can have is refused before any back buffer is asked for.
TEST_F(RendererTest, InitWindowRefusesSizesBeyondAnyDevice)
{
    // A good 800x600 start, so the refused calls can be shown to leave the width and windowed mode
    // as they were.
    ASSERT_TRUE(renderer->InitWindow(false, true, 800, 600));
    // 16384 is accepted and 16385 refused as a side, so 16384 is the largest. The other sizes go
    // past it, up to the top of the 32-bit range.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 4294967295u}, {16385, 100}, {100, 2147483648u}})
        EXPECT_FALSE(renderer->InitWindow(true, true, w, h)) << w << "x" << h;
    EXPECT_EQ(renderer->GetWidth(), 800u);
    EXPECT_FALSE(renderer->IsFullscreen());
    EXPECT_TRUE(renderer->InitWindow(false, true, 16384, 16));
}

TEST_F(RendererTest, NineSliceBoxCells)
{
    renderer->SetSourceResolution(800, 600);
    renderer->InitWindow(false, true, 800, 600);
    graphics::CSurface* s = core::CTextureManager::Instance().CreateSurface(30, 30);
    ASSERT_NE(s, nullptr);
    CTexture t(s, 0, 0);
    ASSERT_TRUE(renderer->BeginScene());
    // Clears the record of anything BeginScene sent.
    DrawnVertices();
    const Color white(255, 255, 255, 255);
    struct Case {
        float w, h;
        uint32_t cells;
    } cases[] = {{30, 30, 1}, {20, 40, 1}, {105, 45, 11 * 5}, {100.5f, 30, 10 * 3}};
    for (const Case& c : cases) {
        renderer->RenderTextureBox(&t, Rect<float>(0.f, 0.f, c.w, c.h), 0u, white);
        // Each cell is two triangles, 6 vertices. So 105x45 expects 11 columns by 5 rows and
        // 100.5x30 expects 10 by 3.
        EXPECT_EQ(DrawnVertices(), c.cells * 6) << c.w << "x" << c.h;
    }
    // An image part of zero width has no natural size: nothing is drawn, no NaN reaches the device.
    core::TextureInfo* flat = core::TextureInfo::CreateSingle(30, 30);
    flat->Parts()[0].Right = 0;
    CTexture zero(s, 0, 0);
    zero.SetRecord(flat, true);
    renderer->RenderTextureBox(&zero, Rect<float>(0.f, 0.f, 90.f, 90.f), 0u, white);
    renderer->RenderTextureBox(&t, Rect<float>(0.f, 0.f, 90.f, 90.f), graphics::UVRect(0.2f, 0.f, 0.2f, 1.f), white);
    // Sizes from a damaged file: NaN or infinite draws nothing, and no cell count is taken from them.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    renderer->RenderTextureBox(&t, Rect<float>(0.f, 0.f, nan, 90.f), 0u, white);
    renderer->RenderTextureBox(&t, Rect<float>(0.f, 0.f, 90.f, inf), 0u, white);
    // None of the four draws above may reach the device.
    EXPECT_EQ(DrawnVertices(), 0u);
    // A huge finite box is drawn as one stretched quad.
    renderer->RenderTextureBox(&t, Rect<float>(0.f, 0.f, 1e30f, 1e30f), 0u, white);
    EXPECT_EQ(DrawnVertices(), 6u);
    renderer->EndScene();
}

// A fully transparent colour, a null texture and an empty texture each draw nothing. So does a
// line under a transparent renderer colour, and none of them leaves vertices in the batcher.
TEST_F(RendererTest, InvisibleDrawsLeaveTheBatcherAlone)
{
    renderer->SetSourceResolution(400, 300);
    renderer->InitWindow(false, true, 400, 300);
    graphics::CSurface* s = core::CTextureManager::Instance().CreateSurface(8, 8);
    CTexture t(s, 0, 0);
    ASSERT_TRUE(renderer->BeginScene());
    DrawnVertices();
    renderer->RenderTexture(&t, 10.f, 10.f, 0u, Color(0, 255, 255, 255));
    renderer->RenderTexture(nullptr, 10.f, 10.f, 0u, Color(255, 255, 255, 255));
    CTexture empty;
    renderer->RenderTexture(&empty, 10.f, 10.f, 0u, Color(255, 255, 255, 255));
    renderer->SetColor(Color(0, 255, 255, 255));
    // The line's own colour is opaque, yet the transparent colour set on the renderer still keeps
    // it from being drawn.
    renderer->RenderLine({0.f, 0.f}, {5.f, 5.f}, Color(255, 255, 255, 255));
    EXPECT_EQ(DrawnVertices(), 0u);
    EXPECT_EQ(renderer->GetBatcher()->GetUsedVertices(), 0u);
    renderer->EndScene();
}

TEST_F(RendererTest, FilledPolygonsStayInsideTheWindow)
{
    renderer->SetSourceResolution(400, 300);
    renderer->InitWindow(false, true, 400, 300);
    ASSERT_TRUE(renderer->BeginScene());
    DrawnVertices();
    // This rectangle reaches far past the 400x300 window, yet must arrive as one draw whose
    // vertices are cut to it. The -0.5 lower bound on x allows for the half-pixel shift.
    renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(-50.f, -50.f, 1000.f, 1000.f)), Color(255, 0, 0, 0));
    renderer->Flush();
    auto draws = Device()->CallsOf(device::Call::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    const auto* v = reinterpret_cast<const graphics::Vertex*>(draws[0]->Data.data());
    for (uint32_t i = 0; i < draws[0]->B * 3; ++i) {
        EXPECT_GE(v[i].x, -0.5f);
        EXPECT_LE(v[i].x, 400.f);
        EXPECT_LE(v[i].y, 300.f);
    }
    renderer->EndScene();
}

// Without a clip region the renderer writes vertices straight into the batcher's buffer; a clip
// region around everything sends the same draws through the clipper. The device must see the same
// calls with the same vertex bytes either way, batch splits and state changes included.
TEST_F(RendererTest, UnclippedDrawsReachTheDeviceAsClippedOnesDo)
{
    renderer->SetSourceResolution(800, 600);
    renderer->InitWindow(false, true, 1000, 700); // letterboxed: the aspect matrix scales and moves
    graphics::CSurface* s1 = core::CTextureManager::Instance().CreateSurface(8, 8);
    graphics::CSurface* s2 = core::CTextureManager::Instance().CreateSurface(16, 16);
    ASSERT_TRUE(s1 && s2);
    CTexture t1(s1, 0, 0), t2(s2, 0, 0);
    const Color white(255, 255, 255, 255), tint(200, 100, 50, 128);
    auto frame = [&](bool clipRegion) {
        EXPECT_TRUE(renderer->BeginScene());
        Device()->ClearCalls();
        if (clipRegion)
            renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(-5000.f, -5000.f, 10000.f, 10000.f)));
        // One triangle first, so that a sprite later straddles the end of the vertex buffer.
        const misc::Vector<float> points[3] = {{1.f, 2.f}, {30.f, 4.f}, {5.f, 40.f}};
        const misc::Vector<float> uvs[3] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}};
        renderer->RenderTriangle(&t1, points, uvs, white);
        // 1100 sprites overrun the batcher's buffer, so flushes fall mid-frame, and both runs must
        // flush at the same points.
        for (int i = 0; i < 1100; ++i)
            renderer->RenderTexture(&t1, float(i % 97) * 7.3f, float(i % 53) * 9.1f, 0u, i % 3 ? white : tint);
        renderer->PushMatrix();
        renderer->ApplyMatrix(misc::MatrixRotation(0.3f, 400.f, 300.f));
        for (int i = 0; i < 40; ++i) {
            misc::Poly<4> quad = misc::Poly4FromRect(Rect<float>(float(i) * 11.f, 50.f, 20.f, 30.f));
            renderer->RenderTexture(&t2, quad, 0u, white);
            renderer->RenderTexture(&t2, Rect<float>(float(i) * 3.f, 300.f, 10.f, 10.f), 0u, tint);
        }
        renderer->PopMatrix();
        renderer->RenderRect(Rect<float>(10.f, 10.f, 200.f, 100.f), tint);
        renderer->RenderTextureBox(&t2, Rect<float>(100.f, 100.f, 105.f, 45.f), 0u, white);
        renderer->EndScene();
        return Device()->Calls();
    };
    // The first run has no clip region. The second has one from -5000 to 5000 that holds every
    // draw, so clipping should change nothing.
    const std::vector<device::RecordedCall> direct = frame(false), clipped = frame(true);
    ASSERT_EQ(direct.size(), clipped.size());
    EXPECT_GT(Device()->CountCalls(device::Call::DrawPrimitiveUP), 4u);
    for (size_t i = 0; i < direct.size(); ++i) {
        const auto &a = direct[i], &b = clipped[i];
        // Every recorded field is compared, the vertex bytes in Data included.
        EXPECT_TRUE(a.Kind == b.Kind && a.A == b.A && a.B == b.B && a.C == b.C && a.Object == b.Object &&
                    a.Data == b.Data)
            << "call " << i << ": " << device::CallName(a.Kind) << " and " << device::CallName(b.Kind);
    }
}

} // namespace
