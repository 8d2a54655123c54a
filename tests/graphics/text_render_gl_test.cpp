// A wrapped, centred paragraph drawn on the OpenGL device from a font declared, built and loaded
// the way the game does it, checked by reading the back buffer.
#include <gtest/gtest.h>

#include <fstream>

#include "core/resource_declarations.h"
#include "device_test_helpers.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "gl_renderer_window.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "support/work_folder.h"

namespace {

using namespace qz;
using graphics::Color;
using misc::Rect;

// Opaque ARGB words. The font's declared colour -65536 is 0xFFFF0000 as a 32-bit int, so glyph ink
// under the white text colour reads as kRed.
constexpr uint32_t kRed = 0xFFFF0000u, kBlack = 0xFF000000u;
constexpr int kW = 320, kH = 240;

TEST(TextRenderGLTest, WrappedCentredParagraph)
{
    // Scratch folder; the font, picture and resource files below are written by relative paths.
    const qz::testing::WorkFolder folder("qz_text_gl_", "properties");

    fixtures::FontSpec spec; // advance 8 by default: use 10 with 8-pixel blocks, cell 12, line gap 2
    spec.advance = 10;
    spec.ink = 8;
    const fixtures::FontFiles font = fixtures::MakeBitmapFont(spec);
    ASSERT_TRUE(fixtures::WriteBytes("fonts/main.png", font.png));
    std::ofstream("fonts/main.xml", std::ios::binary) << font.properties;
    // Declares the font picture both as a surface and as image font_main, the id the font
    // declaration's image attribute names.
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/></surfaces>"
           "<group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/></group></r>";
    const std::string fonts = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                              "file=\"fonts/main.xml\" color=\"-65536\"/></fonts>";

    {
        qz::testing::GLRendererWindow window(kW, kH);
        ASSERT_TRUE(window.Open());
        graphics::CRenderer& renderer = window.Renderer();

        // Texture information must exist before CreateItems so the font can find its image.
        core::CTexturesBindump dump;
        ASSERT_TRUE(dump.Load());
        core::CTextureManager::Instance().BuildTextureInformation(&dump);
        core::CResourceDeclarations declarations;
        ASSERT_TRUE(declarations.Parse(fonts.data(), fonts.size(), nullptr));
        core::CFontManager::Instance().CreateItems(declarations, nullptr);
        const graphics::CFont* main = core::CFontManager::Instance().GetItem("main");
        ASSERT_NE(main, nullptr);

        // "ABC DEFG HI" in 75 pixels: "ABC " (30 wide) and "DEFG HI" (70 wide), each centred, the
        // pair centred in 100 pixels of height: rows 76..87 and 90..101.
        ASSERT_TRUE(renderer.BeginScene());
        renderer.Clear(Color(kBlack));
        // With these flags 0x8 wraps, 0x40 centres each line and 0x200 centres the block
        // vertically. Horizontally, after truncation, the first line starts at 50 + (75 − 30) / 2
        // = 72 and the second at 50 + (75 − 70) / 2 = 52. Vertically, two 14-pixel lines give 40 +
        // (100 − 28) / 2 = 76.
        Rect<int> box(50, 40, 75, 100);
        ASSERT_TRUE(renderer.RenderText(main, u"ABC DEFG HI", box, 0x8 | 0x40 | 0x200, 0, Color(0xFFFFFFFF), Color(0u),
                                        Color(0xFFFFFFFF), Color(0u), -1, -1));
        uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        // The caller owns the returned pixels and frees them with delete[] once they are copied;
        // the width check below confirms the whole row was read.
        ASSERT_TRUE(renderer.ReadBackBuffer(Rect<float>(), pixels, w, h));
        const std::vector<uint32_t> frame(pixels, pixels + size_t(w) * h);
        delete[] pixels;
        renderer.EndScene();
        ASSERT_EQ(w, uint32_t(kW));
        // Alpha is forced opaque so only the colour channels are compared.
        auto at = [&](int x, int y) { return frame[size_t(y) * kW + size_t(x)] | 0xFF000000u; };

        // Ink blocks are 8 wide on a 10-pixel advance, so glyph probes sit inside a block and gap
        // probes in the two columns after one. For example, A spans 72..79 and C 92..99, and on
        // the second line the blank at 92..101 stays black between G at 82..89 and H at 102..109.
        struct Probe {
            int x, y;
            uint32_t colour;
            const char* what;
        } probes[] = {
            {76, 81, kRed, "A, first line"},     {96, 81, kRed, "C"},
            {81, 81, kBlack, "gap after A"},     {70, 81, kBlack, "left of the centred first line"},
            {103, 81, kBlack, "first line ends"}, {76, 88, kBlack, "between the lines"},
            {56, 95, kRed, "D, second line"},    {86, 95, kRed, "G"},
            {96, 95, kBlack, "the blank"},       {106, 95, kRed, "H"},
            {116, 95, kRed, "I"},                {124, 95, kBlack, "second line ends"},
            {76, 74, kBlack, "above the text"},  {76, 103, kBlack, "below the text"},
        };
        for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;

        // Device resources are released before the window closes at the end of this block.
        renderer.ReleaseDeviceResources(false);
    }
}

} // namespace
