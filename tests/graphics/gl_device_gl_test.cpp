// Drawing through the OpenGL device, checked by reading pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "device_test_helpers.h"
#include "platforms/gl/gl_test_window.h"
#include "graphics/direct3d.h"
#include "graphics/pixel_shader.h"
#include "graphics/primitive_batcher.h"
#include "support/work_folder.h"

using namespace qz::device;
using namespace qz::graphics;

namespace {

// Side of the hidden window and so of the back buffer. At indexes rows by this width, so every
// target read here must be kSize pixels wide.
constexpr int kSize = 64;

// Two triangles over the pixels [x0, x1) x [y0, y1), as the renderer hands them over: shifted by
// Direct3D 9's half pixel.
std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t argb, float u0 = 0, float v0 = 0,
                         float u1 = 1, float v1 = 1)
{
    // Each corner moves up and left by half a pixel, so a quad from x0 = 8 to x1 = 24 is handed
    // over as 7.5 to 23.5. That still covers pixels 8 to 23 only.
    auto V = [&](float x, float y, float u, float v) {
        Vertex r;
        r.x = x - 0.5f;
        r.y = y - 0.5f;
        r.diffuse = argb;
        r.u = u;
        r.v = v;
        return r;
    };
    // Both triangles share the diagonal from (x1, y0) to (x0, y1), and all six vertices carry the
    // same diffuse colour.
    return {V(x0, y0, u0, v0), V(x1, y0, u1, v0), V(x0, y1, u0, v1),
            V(x0, y1, u0, v1), V(x1, y0, u1, v0), V(x1, y1, u1, v1)};
}

struct Rgba {
    int r, g, b, a;
};
Rgba Split(uint32_t argb)
{
    // Unpacks an A8R8G8B8 word into separate channels, e.g. 0x80FF8000 gives r 255, g 128, b 0, a
    // 128.
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2, bool alpha = false)
{
    // Each colour channel may differ by at most tolerance. Alpha is compared only when asked, so
    // back-buffer checks pass whatever alpha the target holds.
    Rgba a = Split(actual), e = Split(expected);
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        (!alpha || std::abs(a.a - e.a) <= tolerance))
        return ::testing::AssertionSuccess();
    char text[96];
    // The failure message shows both words in hex, so a wrong channel can be read straight off.
    std::snprintf(text, sizeof(text), "pixel %08X, expected %08X", actual, expected);
    return ::testing::AssertionFailure() << text;
}

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the hidden GL window comes first, then the device on it, then
        // restored render states and an open scene. An ASSERT failing here skips the test body.
        window = std::make_unique<qz::testing::HiddenGLWindow>(kSize, kSize);
        ASSERT_NE(window->Get(), nullptr) << window->Error();
        d3d = CDirect3D::Instance();
        d3d->SetSystemFactory(nullptr); // OpenGL
        ASSERT_TRUE(d3d->InitDevice(window->Get(), 0, 0, false));
        device = d3d->GetDevice();
        ASSERT_TRUE(batcher.RestoreRenderStates());
        ASSERT_TRUE(batcher.BeginScene());
    }
    void TearDown() override
    {
        // The texture and shader are freed while the device they were made on still exists, before
        // d3d->Release. The window goes last.
        if (texture)
            texture->Release();
        shader.Unload();
        d3d->Release(false);
        window.reset();
    }

    // This only queues vertices in the batcher. They reach the target when Read flushes.
    void Draw(const std::vector<Vertex>& v) { batcher.DrawPrimitives(PtTriangleList, v.data(), uint32_t(v.size())); }

    // Pixels of a render target (the back buffer by default), rows top first.
    std::vector<uint32_t> Read(ISurface* target = nullptr)
    {
        // Flush first so vertices still queued in the batcher are drawn before the target is
        // copied.
        batcher.Flush();
        if (!target)
            target = d3d->GetDefaultRenderTarget();
        SurfaceDesc d = target->GetDesc();
        ISurface* copy = nullptr;
        // The target is copied into a lockable system-memory A8R8G8B8 surface. If creating or
        // copying fails, the vector stays all zeros, so the pixel checks fail instead of reading
        // bad memory.
        EXPECT_EQ(device->CreateOffscreenPlainSurface(d.Width, d.Height, FmtA8R8G8B8, PoolSystemMem, &copy), Ok);
        std::vector<uint32_t> pixels(size_t(d.Width) * d.Height);
        if (copy && !Failed(device->GetRenderTargetData(target, copy))) {
            LockedRect lr;
            copy->LockRect(&lr, nullptr, LockReadOnly);
            // Copies row by row because Pitch can be larger than Width * 4 bytes.
            for (uint32_t y = 0; y < d.Height; ++y)
                std::memcpy(&pixels[size_t(y) * d.Width], static_cast<uint8_t*>(lr.Bits) + size_t(y) * lr.Pitch,
                            d.Width * 4);
            copy->UnlockRect();
        }
        if (copy)
            copy->Release();
        return pixels;
    }
    // Reads p[y * kSize + x], so it is only meaningful for kSize-wide reads.
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kSize + x]; }

    ITexture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb)
    {
        ITexture* t = nullptr;
        // One mip level in the managed pool. argb must hold w * h words, top row first, and rows
        // are copied at the locked pitch.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, FmtA8R8G8B8, PoolManaged, &t), Ok);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, LockDiscard | LockNoSysLock), Ok);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.Bits) + size_t(y) * lr.Pitch, &argb[size_t(y) * w], w * 4);
        EXPECT_EQ(t->UnlockRect(0), Ok);
        return t;
    }
    void UsePointFiltering()
    {
        // Point filtering on stage 0 makes each pixel take a single texel's colour, not a blend of
        // neighbours.
        batcher.SetStageState(0, 16, FilterPoint);
        batcher.SetStageState(0, 17, FilterPoint);
    }

    std::unique_ptr<qz::testing::HiddenGLWindow> window;
    CDirect3D* d3d = nullptr;
    IDevice* device = nullptr;
    CPrimitiveBatcher batcher;
    ITexture* texture = nullptr;
    CPixelShader shader;
};

TEST_F(GLDeviceTest, ColouredQuadCoversExactlyItsPixels)
{
    // The quad covers x 8..23 and y 8..19. The checks test both inside corners and one pixel past
    // each of the four edges, with no tolerance.
    Draw(Quad(8, 8, 24, 20, 0xFFFF0000u));
    auto p = Read();
    EXPECT_TRUE(Near(At(p, 8, 8), 0xFFFF0000u, 0));
    EXPECT_TRUE(Near(At(p, 23, 19), 0xFFFF0000u, 0));
    EXPECT_TRUE(Near(At(p, 7, 8), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 24, 8), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 8, 7), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 8, 20), 0xFF000000u, 0)); // y grows downwards
    EXPECT_TRUE(batcher.EndScene());
}

// Points, handed over shifted by the half pixel as the renderer hands everything over, light the
// pixel whose square holds their design position.
TEST_F(GLDeviceTest, PointsLightThePixelOfTheirPosition)
{
    // Worked case: (20.5, 12.5) is handed over as (20, 12) and must light pixel 20,12. (30.99, 40)
    // becomes (30.49, 39.5) and must light pixel 30,40.
    const struct {
        float x, y;
        int px, py;
    } cases[] = {{10.f, 10.f, 10, 10}, {20.5f, 12.5f, 20, 12}, {30.99f, 40.f, 30, 40}};
    std::vector<Vertex> points;
    for (const auto& c : cases) {
        Vertex v;
        v.x = c.x - 0.5f;
        v.y = c.y - 0.5f;
        v.diffuse = 0xFF00FF00u;
        points.push_back(v);
    }
    batcher.DrawPrimitives(PtPointList, points.data(), uint32_t(points.size()));
    auto p = Read();
    // Counting every exactly green pixel catches points that light extra or wrong pixels, not only
    // missing ones.
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            lit += Near(At(p, x, y), 0xFF00FF00u, 0) ? 1 : 0;
    EXPECT_EQ(lit, 3);
    for (const auto& c : cases)
        EXPECT_TRUE(Near(At(p, c.px, c.py), 0xFF00FF00u, 0)) << c.x << "," << c.y;
}

TEST_F(GLDeviceTest, TexturedQuadIsModulatedByTheVertexColour)
{
    // The 2x2 texture is red and green on top, blue and white below. On a 32-pixel quad each texel
    // covers 16x16 pixels. The 0x80 grey vertex colour scales each channel to about half: 0xFF *
    // 0x80 / 0xFF = 0x80.
    texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    UsePointFiltering();
    batcher.SetTexture(0, texture);
    Draw(Quad(0, 0, 32, 32, 0xFF808080u));
    auto p = Read();
    EXPECT_TRUE(Near(At(p, 4, 4), 0xFF800000u));   // top left texel, halved
    EXPECT_TRUE(Near(At(p, 28, 4), 0xFF008000u));  // top right
    EXPECT_TRUE(Near(At(p, 4, 28), 0xFF000080u));  // bottom left
    EXPECT_TRUE(Near(At(p, 28, 28), 0xFF808080u)); // bottom right
    // Pixel 40,40 lies outside the quad and keeps the black of the cleared back buffer.
    EXPECT_TRUE(Near(At(p, 40, 40), 0xFF000000u));
}

TEST_F(GLDeviceTest, BlendModesOverAKnownBackground)
{
    struct Case {
        BlendModes mode;
        uint32_t expected;
    } cases[] = {{BlendNone, 0xFFFF0000u}, {BlendNormal, 0xFF80007Fu}, {BlendAdditive, 0xFF8000FFu}};
    for (const auto& c : cases) {
        // Flushing before the clear keeps anything still queued from drawing over the new blue
        // background.
        batcher.Flush();
        batcher.Clear(Color(0xFF0000FFu));
        batcher.SetBlendMode(c.mode);
        Draw(Quad(0, 0, kSize, kSize, 0x80FF0000u));
        auto p = Read();
        EXPECT_TRUE(Near(At(p, 10, 10), c.expected)) << "mode " << c.mode;
    }
}

TEST_F(GLDeviceTest, BlendNoneReplacesColourAndAlphaOfARenderTarget)
{
    // A kSize-square render-target texture in the default pool, so Read and At work on its
    // surface.
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &texture), Ok);
    batcher.SetRenderTarget(texture);
    batcher.SetBlendMode(BlendNone);
    Draw(Quad(0, 0, 16, 8, 0x80FF8000u)); // top rows only
    ISurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), Ok);
    auto p = Read(level);
    level->Release();
    EXPECT_TRUE(Near(At(p, 2, 2), 0x80FF8000u, 1, true)); // row 0 of the texture is the top
    EXPECT_TRUE(Near(At(p, 2, 40), 0x00000000u, 0, true));
    // Back to the back buffer. The 1x1 quad at the origin shows drawing resumes there.
    batcher.SetRenderTarget(nullptr);
    Draw(Quad(0, 0, 1, 1, 0xFF00FF00u));
    auto back = Read();
    EXPECT_TRUE(Near(At(back, 0, 0), 0xFF00FF00u));
    EXPECT_TRUE(Near(At(back, 2, 2), 0xFF000000u)); // the back buffer never saw the texture's drawing
}

TEST_F(GLDeviceTest, ScissoredDrawStaysInsideTheRectangle)
{
    // The checks show right and bottom are excluded: pixels 16..31 by 8..23 are lit, and 15, 32, 7
    // and 24 are not.
    qz::device::Rect r{16, 8, 32, 24};
    device->SetScissorRect(&r);
    device->SetRenderState(RsScissorTestEnable, 1);
    Draw(Quad(0, 0, kSize, kSize, 0xFF00FF00u));
    // Read flushes the batcher, so the queued quad reaches the device while the scissor test is
    // still on. Only then is it turned off.
    auto p = Read();
    device->SetRenderState(RsScissorTestEnable, 0);
    EXPECT_TRUE(Near(At(p, 16, 8), 0xFF00FF00u, 0));
    EXPECT_TRUE(Near(At(p, 31, 23), 0xFF00FF00u, 0));
    EXPECT_TRUE(Near(At(p, 15, 8), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 16, 7), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 32, 23), 0xFF000000u, 0));
    EXPECT_TRUE(Near(At(p, 31, 24), 0xFF000000u, 0));
}

TEST_F(GLDeviceTest, EveryTextureFormatUploadsAndDraws)
{
    struct Case {
        Format format;
        std::vector<uint8_t> redBlock; // the bytes of one red row (or one 4x4 block)
    } cases[] = {
        {FmtA8R8G8B8, {0x00, 0x00, 0xFF, 0xFF}},
        {FmtX8R8G8B8, {0x00, 0x00, 0xFF, 0x00}}, // the unused byte does not matter
        {FmtA4R4G4B4, {0x00, 0xFF}},
        {FmtR5G6B5, {0x00, 0xF8}},
        {FmtA1R5G5B5, {0x00, 0xFC}},
        {FmtDXT1, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}},
        {FmtDXT5, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}},
    };
    UsePointFiltering();
    for (const auto& c : cases) {
        ITexture* t = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, PoolManaged, &t), Ok) << c.format;
        LockedRect lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, LockDiscard), Ok);
        uint8_t* bits = static_cast<uint8_t*>(lr.Bits);
        // For block formats RowCount counts rows of 4x4 blocks. redBlock repeats across each row's
        // bytes, and rows advance by the locked pitch.
        size_t rowBytes = RowBytes(c.format, 4);
        for (uint32_t row = 0; row < RowCount(c.format, 4); ++row)
            for (size_t i = 0; i < rowBytes; i += c.redBlock.size())
                std::memcpy(bits + row * lr.Pitch + i, c.redBlock.data(), c.redBlock.size());
        ASSERT_EQ(t->UnlockRect(0), Ok);
        // Clearing to blue each round means a format that draws nothing, or the wrong colour,
        // misses red at 8,8.
        batcher.Flush();
        batcher.Clear(Color(0xFF0000FFu));
        batcher.SetTexture(0, t);
        Draw(Quad(0, 0, 16, 16, 0xFFFFFFFFu));
        auto p = Read();
        // A tolerance of 4 allows for the rounding of the lower-precision formats.
        EXPECT_TRUE(Near(At(p, 8, 8), 0xFFFF0000u, 4)) << "format " << c.format;
        // The texture is unbound and the batcher flushed before Release, so no queued draw still
        // points at t.
        batcher.SetTexture(0, nullptr);
        batcher.Flush();
        t->Release();
    }
}

// Samples texture stage 0, multiplies by the vertex colour, then mixes towards its weighted grey
// by the constant amount in c0. Alpha is kept.
const char* kGreyscale = R"(
sampler2D image : register(s0);
float amount : register(c0);
float4 ps_main(float2 uv : TEXCOORD0, float4 tint : COLOR0) : COLOR
{
    float4 c = tex2D(image, uv) * tint;
    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return float4(lerp(c.rgb, float3(grey, grey, grey), amount), c.a);
}
)";

std::string WriteShader(const std::filesystem::path& file, const char* text)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LoadShader opens the file.
    std::ofstream(file) << text;
    return file.string();
}

TEST_F(GLDeviceTest, GreyscalePixelShader)
{
    const qz::testing::TempFolder folder("qz_shader_gl_");
    auto path = WriteShader(folder / "qz_greyscale_gl_test.hlsl", kGreyscale);
    ASSERT_TRUE(shader.LoadShader(path.c_str(), "ps_main", "ps_2_0"));
    ASSERT_NE(shader.GetHandle(), nullptr);
    ASSERT_TRUE(shader.GetConstantTable()->SetFloat("amount", 1.0f));
    texture = MakeTexture(1, 1, {0xFFFF0000u});
    batcher.SetTexture(0, texture);
    batcher.SetPixelShader(shader.GetHandle());
    // With amount 1, red becomes pure grey: 0.299 * 255 ≈ 76 = 0x4C in each channel. The second
    // quad is drawn after the shader is unset.
    Draw(Quad(0, 0, 32, 32, 0xFFFFFFFFu));
    batcher.SetPixelShader(nullptr);
    Draw(Quad(32, 0, 64, 32, 0xFFFFFFFFu));
    auto p = Read();
    EXPECT_TRUE(Near(At(p, 10, 10), 0xFF4C4C4Cu)); // 0.299 of red in every channel
    EXPECT_TRUE(Near(At(p, 40, 10), 0xFFFF0000u)); // without the shader: the texture as it is
}

TEST_F(GLDeviceTest, LostDeviceIsResetAndDrawsTheSamePixels)
{
    const qz::testing::TempFolder folder("qz_shader_gl_");
    auto path = WriteShader(folder / "qz_greyscale_loss_gl_test.hlsl", kGreyscale);
    ASSERT_TRUE(shader.LoadShader(path.c_str(), "ps_main", "ps_2_0"));
    texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    // The frame sets every state it uses itself, so the same lambda gives comparable pixels before
    // and after the device is reset.
    auto frame = [&] {
        UsePointFiltering();
        shader.GetConstantTable()->SetFloat("amount", 0.5f);
        batcher.SetTexture(0, texture);
        batcher.SetPixelShader(shader.GetHandle());
        Draw(Quad(0, 0, 32, 32, 0xFFFFFFFFu));
        batcher.SetPixelShader(nullptr);
        batcher.SetBlendMode(BlendAdditive);
        Draw(Quad(16, 16, 48, 48, 0x80FFFFFFu));
        batcher.SetBlendMode(BlendNormal);
        return Read();
    };
    auto before = frame();
    ASSERT_TRUE(batcher.EndScene());

    // Once the device is reported lost, BeginScene must fail and TestCooperativeLevel must report
    // it not reset until InitDevice runs again.
    device->ReportLost(true);
    EXPECT_FALSE(batcher.BeginScene());
    EXPECT_EQ(device->TestCooperativeLevel(), ErrDeviceNotReset);
    ASSERT_TRUE(d3d->InitDevice(window->Get(), 0, 0, false)); // reset: a new OpenGL context
    ASSERT_TRUE(batcher.RestoreRenderStates());
    // The shader loaded before the loss must still have a handle after the reset.
    ASSERT_NE(shader.GetHandle(), nullptr);
    ASSERT_TRUE(batcher.BeginScene());
    auto after = frame();
    int differing = 0;
    // Every pixel of the two frames is compared with a tolerance of 1.
    for (size_t i = 0; i < before.size(); ++i)
        differing += Near(after[i], before[i], 1) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    // With amount 0.5, red (255, 0, 0) and its grey 76 give r ≈ 255 + (76 − 255) / 2 ≈ 166 = 0xA6
    // and g = b = 38 = 0x26.
    EXPECT_TRUE(Near(At(after, 4, 4), 0xFFA62626u, 3)); // red half way to its grey
}

} // namespace
