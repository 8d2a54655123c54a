// A clip drawn through OpenGL at a known time, checked by reading the back buffer: an image
// object moving along its key points and a text object's nine-slice background.
#include <gtest/gtest.h>

#include "clip_test_support.h"
#include "core/game_pack.h"
#include "core/resource_declarations.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/gl_renderer_window.h"
#include "misc/interned_string.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "misc/anim/clip.h"
#include "misc/anim/image_object.h"
#include "misc/anim/text_object.h"

namespace {

using namespace cliptest;
using qz::graphics::Color;
using qz::misc::Rect;

// Draws clips into an OpenGL window of 400 by 300 and checks single pixels of the frame read back
// from it. The fixture constructor writes the picture, font and resources files. SetUp builds the
// texture information once for the whole process and opens a fresh window for each test, and
// TearDown drops the renderer pointer before closing the window. Each test loads the store, places
// the clip, draws it between BeginScene and EndScene, and reads the frame before the scene ends.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
constexpr int kW = 400, kH = 300;

const char* kClip = R"(<?xml version="1.0"?>
<Clip id="scene" x="0" y="0" w="400" h="300">
  <image id="ball" i_id="red" vis="true">
    <kp t="0" p="50 50" py="-8 -8 8 -8 8 8 -8 8" c="-1" itpl="true"/>
    <kp t="1000" p="250 50" py="-8 -8 8 -8 8 8 -8 8" c="-1"/>
  </image>
  <text id="label" vis="true" bk="box" ins="0 0 0 0" bnd="0 0 60 30" py="-30 -15 30 -15 30 15 -30 15" tx="label">
    <kp t="0" p="300 200" py="-30 -15 30 -15 30 15 -30 15" c="-1"/>
  </text>
</Clip>)";

class ClipsGLTest : public ::testing::Test {
protected:
    ClipsGLTest() : m_Folder("qz_clips_gl")
    {
        // A plain red 16 by 16 square serves as the ball, and the box picture supplies the
        // nine-slice background.
        qz::fixtures::WriteBytes("img/red.png", qz::fixtures::MakePng(std::vector<uint32_t>(16 * 16, kRed), 16, 16));
        qz::fixtures::WriteBytes("img/box.png", qz::fixtures::MakePng(qz::testing::BoxPicture(), 30, 30));
        const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont();
        qz::fixtures::WriteBytes("img/font.png", font.png);
        m_Folder.Write("fonts/f.xml", font.properties);
        // One surface and one image per picture; the image ids red, box and font are the ones that
        // the clip and the font declaration refer to.
        m_Folder.Write("properties/resources.xml",
                       "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/red.png\"/><surface path=\"img/box.png\"/>"
                       "<surface path=\"img/font.png\"/></surfaces><group id=\"g\"><image id=\"red\" path=\"img/red.png\"/>"
                       "<image id=\"box\" path=\"img/box.png\"/><image id=\"font\" path=\"img/font.png\"/></group></r>");
    }
    void SetUp() override
    {
        // The texture manager keeps reading the descriptions: they live as long as the process.
        static qz::core::CTexturesBindump* dump = nullptr;
        if (!dump) {
            dump = new qz::core::CTexturesBindump();
            ASSERT_TRUE(dump->Load());
            qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
        }
        // Each test gets its own window, which TearDown closes.
        m_Window = std::make_unique<qz::testing::GLRendererWindow>(kW, kH);
        ASSERT_TRUE(m_Window->Open());
        m_Renderer = &m_Window->Renderer();
    }
    void TearDown() override
    {
        // Cleared before the window goes, because the pointer refers to the window's renderer.
        m_Renderer = nullptr;
        m_Window.reset();
    }
    std::vector<uint32_t> Frame()
    {
        uint32_t w = 0, h = 0;
        // The width and height come back through the arguments and are not checked; At indexes the
        // frame as kW columns.
        return m_Window->ReadFrame(w, h);
    }
    // Pixels are read as 32-bit values in row order; OR-ing in full alpha makes the checks compare
    // colour only, whatever alpha the buffer holds.
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * kW + x] | 0xFF000000u; }

    ScratchFolder m_Folder;
    Clock m_Clock;
    FakeSounds m_Sounds;
    std::unique_ptr<qz::testing::GLRendererWindow> m_Window;
    qz::graphics::CRenderer* m_Renderer = nullptr;
};

TEST_F(ClipsGLTest, ImageAndTextObjectsAtAKnownTime)
{
    LoadStore(kClip);
    CClip clip;
    ASSERT_TRUE(clip.Load("scene"));
    // With x and y of 0 and a size of 400 by 300, the position (200, 150) is the clip's centre.
    clip.SetPos({200, 150}); // the design rectangle drawn where it is described
    clip.Update();           // first frame: every object takes its first pose
    clip.SetTime(500);       // the ball halfway: centred on (150, 50)
    ASSERT_TRUE(m_Renderer->BeginScene());
    clip.Draw(*m_Renderer);
    const auto f = Frame();
    m_Renderer->EndScene();

    EXPECT_EQ(At(f, 150, 50), kRed);
    // The 16 by 16 square around (150, 50) spans 142 to 157 on x and 42 to 57 on y, so 143 and 156
    // fall inside and 140 and 160 fall outside.
    EXPECT_EQ(At(f, 143, 43), kRed);
    EXPECT_EQ(At(f, 156, 56), kRed);
    EXPECT_EQ(At(f, 140, 50), kBlack);
    EXPECT_EQ(At(f, 160, 50), kBlack);
    EXPECT_EQ(At(f, 50, 50), kBlack); // not where it started

    // The text's background box over (270, 185) - (330, 215).
    EXPECT_EQ(At(f, 273, 188), kRed);   // corner
    EXPECT_EQ(At(f, 300, 188), kGreen); // top edge
    EXPECT_EQ(At(f, 300, 200), kBlue);  // centre
    EXPECT_EQ(At(f, 326, 212), kRed);   // opposite corner
    // Four pixels right of the box's edge at 330.
    EXPECT_EQ(At(f, 334, 200), kBlack);
}

TEST_F(ClipsGLTest, FlippedClipMirrorsAboutItsCentre)
{
    LoadStore(kClip);
    CClip clip;
    ASSERT_TRUE(clip.Load("scene"));
    clip.SetPos({200, 150});
    // Both flips mirror about the centre (200, 150): a point (x, y) lands on (400 - x, 300 - y).
    clip.SetFlipFlags(CClip::FlipHorizontal | CClip::FlipVertical);
    // At time 0 the ball sits at its first key point, (50, 50).
    clip.SetTime(0);
    ASSERT_TRUE(m_Renderer->BeginScene());
    clip.Draw(*m_Renderer);
    const auto f = Frame();
    m_Renderer->EndScene();
    EXPECT_EQ(At(f, 350, 250), kRed); // (50, 50) mirrored
    EXPECT_EQ(At(f, 50, 50), kBlack);
    EXPECT_EQ(At(f, 100, 100), kBlue); // the box's centre, mirrored from (300, 200)
}

// The one font of the test, handed to text objects under the id "f".
class OneFont : public IClipText {
public:
    // Registers the loaded font as the clip text service; only the id "f" finds it.
    explicit OneFont(const qz::graphics::CFont* font) : m_Font(font) { SetClipText(this); }
    ~OneFont() override { SetClipText(nullptr); }
    const qz::graphics::CFont* FindFont(const char* id) override { return std::string(id) == "f" ? m_Font : nullptr; }
    std::string GetFontId(const qz::graphics::CFont*) override { return "f"; }
    qz::misc::Vector<int> GetTextSize(const qz::graphics::CFont*, const std::u16string&, const Rect<int>&,
                                      unsigned) override
    {
        // Every measurement is zero: no size and no character bottom.
        return {0, 0};
    }
    int GetCharBottom(const qz::graphics::CFont*, const std::u16string&, const Rect<int>&, unsigned, int) override
    {
        return 0;
    }

private:
    const qz::graphics::CFont* m_Font;
};

TEST_F(ClipsGLTest, TextObjectDrawsItsGlyphsInsideItsBox)
{
    // The font manager reads through this pack; the declaration names the image "font" from
    // resources.xml and the properties file written by the fixture.
    qz::core::CGamePack pack("");
    qz::core::CFontManager fonts(&pack);
    qz::core::FontDeclaration declaration;
    declaration.id = qz::CInternedString(qz::StringA88("f"));
    declaration.image = qz::CInternedString(qz::StringA88("font"));
    declaration.file = "fonts/f.xml";
    declaration.color = Color(0xFFFFFFFFu);
    qz::graphics::CFont font;
    ASSERT_TRUE(fonts.LoadItem(declaration, font));
    OneFont text(&font);

    // Read as a 32-bit value, the key point colour -16711936 is 0xFF00FF00, opaque green, which is
    // the colour the glyph pixels are checked against.
    LoadStore(R"(<?xml version="1.0"?><Clip id="words" w="400" h="300">
      <text id="t" vis="true" ft="f" tx_fl="578" bnd="0 0 100 20" py="-50 -10 50 -10 50 10 -50 10" tx="AAAA">
        <kp t="0" p="200 150" py="-50 -10 50 -10 50 10 -50 10" c="-16711936"/></text></Clip>)");
    CClip clip;
    // The 100 by 20 box centred at (200, 150) spans (150, 140) to (250, 160).
    ASSERT_TRUE(clip.Load("words"));
    clip.SetPos({200, 150});
    clip.Update();
    ASSERT_TRUE(m_Renderer->BeginScene());
    clip.Draw(*m_Renderer);
    const auto f = Frame();
    m_Renderer->EndScene();

    // Green glyph blocks inside the box (150, 140) - (250, 160), nothing outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Black pixels are background; every other pixel must be green and must lie inside the
            // box.
            if (At(f, x, y) == kBlack) continue;
            if (x >= 150 && x < 250 && y >= 140 && y < 160) {
                EXPECT_EQ(At(f, x, y), kGreen) << x << ", " << y;
                ++inside;
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 4 * 6 * 8); // four glyphs of at least 6 x 8 pixels
    EXPECT_EQ(outside, 0);
}

} // namespace
