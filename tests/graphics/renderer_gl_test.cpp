// The renderer on the OpenGL device, checked by reading the back buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "gl_renderer_window.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "support/work_folder.h"

namespace {

using namespace qz;
using graphics::Color;
using graphics::CRenderer;
using misc::Rect;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
constexpr int kW = 400, kH = 300;

class RendererGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Folder = std::make_unique<qz::testing::WorkFolder>("qz_renderer_gl_", "properties");
        fixtures::WriteBytes("img/red.png", fixtures::MakePng(std::vector<uint32_t>(64, kRed), 8, 8));
        fixtures::WriteBytes("img/box.png", fixtures::MakePng(qz::testing::BoxPicture(), 30, 30));
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/red.png\"/><surface path=\"img/box.png\"/>"
               "</surfaces><group id=\"g\"><image id=\"red\" path=\"img/red.png\"/>"
               "<image id=\"box\" path=\"img/box.png\"/></group></r>";
        s_Dump = new core::CTexturesBindump();
        ASSERT_TRUE(s_Dump->Load());
        core::CTextureManager::Instance().BuildTextureInformation(s_Dump);
    }
    static void TearDownTestSuite() { s_Folder.reset(); }
    void SetUp() override
    {
        m_Window = std::make_unique<qz::testing::GLRendererWindow>(kW, kH);
        ASSERT_TRUE(m_Window->Open());
        m_Renderer = &m_Window->Renderer();
        ASSERT_NE(graphics::CDirect3D::Instance()->GetDevice(), nullptr);
    }
    void TearDown() override
    {
        m_Renderer = nullptr;
        m_Window.reset();
    }
    // The whole frame as window pixels (row 0 at the top).
    std::vector<uint32_t> Frame()
    {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> out = m_Window->ReadFrame(w, h);
        EXPECT_EQ(w, uint32_t(kW));
        EXPECT_EQ(h, uint32_t(kH));
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * kW + x] | 0xFF000000u; }

    static std::unique_ptr<qz::testing::WorkFolder> s_Folder;
    static core::CTexturesBindump* s_Dump;
    std::unique_ptr<qz::testing::GLRendererWindow> m_Window;
    CRenderer* m_Renderer = nullptr;
};

std::unique_ptr<qz::testing::WorkFolder> RendererGLTest::s_Folder;
core::CTexturesBindump* RendererGLTest::s_Dump = nullptr;

TEST_F(RendererGLTest, ImageAtAPositionAndScale)
{
    graphics::CImage image("red");
    ASSERT_NE(image.GetTexture(), nullptr);
    image.SetScale(2);
    ASSERT_TRUE(m_Renderer->BeginScene());
    image.Draw(m_Renderer, 50.f, 40.f);
    const auto f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 50, 40), kRed);
    EXPECT_EQ(At(f, 65, 55), kRed);
    EXPECT_EQ(At(f, 58, 47), kRed);
    EXPECT_EQ(At(f, 49, 40), kBlack);
    EXPECT_EQ(At(f, 66, 47), kBlack);
    EXPECT_EQ(At(f, 58, 56), kBlack);
}

TEST_F(RendererGLTest, NineSliceBoxKeepsCornersAndRepeatsTheMiddle)
{
    const graphics::CTexture* box = core::CTextureManager::Instance().GetItem("box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTextureBox(box, Rect<float>(100.f, 100.f, 105.f, 45.f), 0u, Color(255, 255, 255, 255));
    const auto f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 104, 104), kRed);   // top-left corner
    EXPECT_EQ(At(f, 200, 104), kRed);   // top-right corner: 10 + 8 x 10 + 5 + 10 wide
    EXPECT_EQ(At(f, 104, 140), kRed);   // bottom-left corner: 10 + 2 x 10 + 5 + 10 high
    EXPECT_EQ(At(f, 155, 104), kGreen); // top edge, repeated
    EXPECT_EQ(At(f, 104, 120), kGreen); // left edge
    EXPECT_EQ(At(f, 155, 125), kBlue);  // centre
    EXPECT_EQ(At(f, 207, 104), kBlack); // beyond the box
}

TEST_F(RendererGLTest, LetterboxBarsAtAnotherAspect)
{
    // A square design in a 4:3 window: bars of 50 pixels left and right.
    m_Renderer->SetSourceResolution(300, 300);
    EXPECT_FLOAT_EQ(m_Renderer->GetAspectOffset().x, 50.f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0.f, 0.f, 300.f, 300.f)), Color(255, 0, 0, 255));
    // The application's bars: rectangles reaching outside the design area.
    const Color grey(255, 128, 128, 128);
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(-1000.f, -1000.f, 1000.f, 3000.f)), grey);
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(300.f, -1000.f, 1000.f, 3000.f)), grey);
    const auto f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 25, 150), 0xFF808080u);
    EXPECT_EQ(At(f, 375, 150), 0xFF808080u);
    EXPECT_EQ(At(f, 52, 150), kBlue);
    EXPECT_EQ(At(f, 347, 150), kBlue);
    EXPECT_EQ(At(f, 200, 2), kBlue);
}

TEST_F(RendererGLTest, TexturesDrawAgainAfterALostDevice)
{
    const graphics::CTexture* red = core::CTextureManager::Instance().GetItem("red");
    graphics::CSurface* runTime = core::CTextureManager::Instance().CreateSurface(4, 4);
    ASSERT_NE(runTime, nullptr);
    graphics::CTexture green(runTime, 0, 0);
    std::vector<uint32_t> px(16, kGreen);
    ASSERT_TRUE(runTime->UploadPixels(px.data()));
    auto draw = [&] {
        m_Renderer->RenderTexture(red, Rect<float>(10.f, 10.f, 20.f, 20.f), 0u, Color(255, 255, 255, 255));
        m_Renderer->RenderTexture(&green, Rect<float>(40.f, 10.f, 20.f, 20.f), 0u, Color(255, 255, 255, 255));
    };
    ASSERT_TRUE(m_Renderer->BeginScene());
    draw();
    m_Renderer->EndScene();

    device::IDevice* dev = graphics::CDirect3D::Instance()->GetDevice();
    dev->ReportLost(false); // lost, not yet resettable: no frame is drawn
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_FALSE(m_Renderer->BeginScene());
    dev->ReportLost(true); // the next frame resets the device and draws again
    ASSERT_TRUE(m_Renderer->BeginScene());
    draw();
    auto f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 20, 20), kRed);
    EXPECT_EQ(At(f, 50, 20), kGreen);

    // A full release (as at a screen-mode change): files are read again; run-time surfaces come
    // back empty for their owners to fill.
    m_Renderer->ReleaseDeviceResources(false);
    ASSERT_TRUE(m_Renderer->BeginScene());
    ASSERT_TRUE(runTime->UploadPixels(px.data()));
    draw();
    f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 20, 20), kRed);
    EXPECT_EQ(At(f, 50, 20), kGreen);
}

// A one-pixel line lands on the pixel whose square holds its coordinate, whether that is a whole
// number or half-way across, vertical or horizontal; a rectangle's outline has its edges on the
// pixels of its coordinates.
TEST_F(RendererGLTest, LinesLandOnThePixelOfTheirCoordinate)
{
    // The columns (or rows) lit across the middle of a line drawn at `at`.
    auto lit = [&](float at, bool vertical) {
        EXPECT_TRUE(m_Renderer->BeginScene());
        m_Renderer->Clear(Color(255, 0, 0, 0));
        if (vertical)
            m_Renderer->RenderLine({at, 20.f}, {at, 80.f}, Color(255, 255, 0, 0));
        else
            m_Renderer->RenderLine({20.f, at}, {80.f, at}, Color(255, 255, 0, 0));
        const auto f = Frame();
        m_Renderer->EndScene();
        std::vector<int> found;
        for (int i = 0; i < 40; ++i)
            if ((vertical ? At(f, i, 50) : At(f, 50, i)) == kRed)
                found.push_back(i);
        return found;
    };
    const struct {
        float at;
        std::vector<int> pixels;
    } cases[] = {{10.f, {10}}, {10.5f, {10}}, {10.99f, {10}}, {11.f, {11}}};
    for (const auto& c : cases) {
        EXPECT_EQ(lit(c.at, true), c.pixels) << "vertical line at x = " << c.at;
        EXPECT_EQ(lit(c.at, false), c.pixels) << "horizontal line at y = " << c.at;
    }

    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->Clear(Color(255, 0, 0, 0));
    m_Renderer->RenderRect(Rect<float>(10.f, 20.f, 30.f, 40.f), Color(255, 255, 0, 0));
    const auto f = Frame();
    m_Renderer->EndScene();
    for (int x : {9, 10, 11, 39, 40, 41})
        EXPECT_EQ(At(f, x, 40) == kRed, x == 10 || x == 40) << "column " << x;
    for (int y : {19, 20, 21, 59, 60, 61})
        EXPECT_EQ(At(f, 25, y) == kRed, y == 20 || y == 60) << "row " << y;
}

} // namespace
