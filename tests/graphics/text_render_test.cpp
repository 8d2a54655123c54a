/*
 * Checks CTextRender's layout queries (character positions, line breaking, measuring, hit tests
 * and argument checks) on a bitmap font built in memory. It then draws through CRenderer on a
 * recording device and inspects the vertices of each draw. The layout fixture turns generated font
 * data into an image that a CFont reads. The draw fixture adds a renderer, gives the font a
 * texture, begins a scene and clears the recorded calls, so each test sees only its own draws.
 * Draws() flushes the renderer and turns recorded DrawPrimitiveUP calls into vertex lists marked
 * by whether a stage-0 texture was bound.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device_test_helpers.h"
#include "fixtures/fontwriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/primitive_batcher.h"
#include "graphics/render_state.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/string_conversion.h"

namespace {

using namespace qz;
using graphics::Color;
using graphics::CTextRender;
using graphics::Vertex;
using misc::Rect;

// Glyphs advance 10 (block 8 wide), space 10, pixel height 12, line gap 2 (lines 14 apart),
// baseline 10, "AV" kerned by -2.
std::vector<uint8_t> MakeImage(int symbolGap = 0)
{
    // The glyph set deliberately leaves out many letters, so characters such as U+0416 count as
    // missing.
    fixtures::FontSpec spec;
    spec.chars = u"ABCDEFGHIJVW";
    spec.advance = 10;
    spec.ink = 8;
    spec.space = 10;
    spec.symbolGap = symbolGap;
    // The pair string and the data string line up: the one pair "AV" gets an adjustment of -2.
    spec.kernPairs = u"AV";
    spec.kernData = "-2";
    const fixtures::FontFiles files = fixtures::MakeBitmapFont(spec);
    std::vector<uint8_t> image;
    // Converts the generated properties into the image buffer that CFont::SetImage reads, sized
    // from the generated picture.
    graphics::BuildFontImage(files.properties.data(), files.properties.size(), int(files.width), int(files.height),
                             image);
    return image;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // The font reads m_Image's storage, which is declared before m_Font and so outlives it.
    void SetUp() override { m_Font.SetImage(m_Image.data()); }

    // Collects log lines for the refusal checks below.
    qz::testing::LogCapture m_Log;
    std::vector<uint8_t> m_Image = MakeImage();
    graphics::CFont m_Font;
    CTextRender m_Text;
};

TEST_F(TextLayoutTest, CharacterPositionsFollowAlignmentWrappingAndJustification)
{
    struct Case {
        const char* what;
        std::u16string text;
        int width, height;
        unsigned flags;
        int index;
        // Worked positions for the cases below. Centre: (100 − 20) / 2 = 40 → 140. Right: 100 − 20
        // = 80 → 180. Middle and bottom use the 14-pixel line: 50 + (100 − 14) / 2 = 93 and 50 +
        // 100 − 14 = 136. A trailing break makes two lines, so 150 − 28 = 122.
        int x, y, w; // expected, absolute (rectangle at 100, 50)
    } cases[] = {
        {"flags 0: left, top", u"AB", 100, 100, 0, 1, 110, 50, 10},
        {"plain clears alignment", u"AB", 100, 100, 0x1 | 0x80 | 0x400, 1, 110, 50, 10},
        {"centre", u"AB", 100, 100, 0x40, 0, 140, 50, 10},
        {"right", u"AB", 100, 100, 0x80, 0, 180, 50, 10},
        {"right, wider than the box: no negative offset", u"ABCDEFGHIJAB", 100, 100, 0x80, 0, 100, 50, 10},
        {"middle", u"AB", 100, 100, 0x200, 0, 100, 93, 10},
        {"bottom", u"AB", 100, 100, 0x400, 0, 100, 136, 10},
        {"bottom, trailing line break lifts one line", u"AB\n", 100, 100, 0x400, 0, 100, 122, 10},
        {"line break", u"A\nB", 100, 100, 0, 2, 100, 64, 10},
        {"the line break itself", u"A\nB", 100, 100, 0, 1, 110, 50, 0},
        {"kerning", u"AV", 100, 100, 0, 1, 108, 50, 10},
        {"missing characters are skipped", u"A\x416\x417" u"B", 100, 100, 0, 3, 110, 50, 10},
        {"no wrap without 0x8", u"ABCDEFGHIJ", 35, 100, 0, 4, 140, 50, 10},
        {"word wider than the box: break after the overflow", u"ABCDEFGHIJ", 35, 100, 0x8, 3, 130, 50, 10},
        {"... and continue on the next line", u"ABCDEFGHIJ", 35, 100, 0x8, 4, 100, 64, 10},
        {"wrap at the last blank, which stays on the line", u"AB CDE", 45, 100, 0x8, 3, 100, 64, 10},
        {"overflow on a blank breaks there", u"AB CD EF", 55, 100, 0x8, 6, 100, 64, 10},
        {"wrapped and centred", u"AB CDE", 45, 100, 0x8 | 0x40, 3, 107, 64, 10},
        {"justify: blanks share the rest", u"A B C", 100, 100, 0x800, 4, 190, 50, 10},
        {"justify: blank count 2 is not widened", u"A B", 100, 100, 0x800, 2, 120, 50, 10},
    };
    for (const Case& c : cases) {
        Rect<int> out;
        ASSERT_TRUE(m_Text.GetCharPos(&m_Font, c.text.c_str(), Rect<int>(100, 50, c.width, c.height), c.flags, 0,
                                      c.index, out))
            << c.what;
        // Every expected rectangle is 12 high, the cell height; only the line break itself has
        // width 0.
        EXPECT_EQ(out, Rect<int>(c.x, c.y, c.w, 12)) << c.what << ": " << out.x << "," << out.y << "," << out.width;
    }
}

TEST_F(TextLayoutTest, CharacterPositionEdges)
{
    Rect<int> out;
    // Index 0 of empty text is accepted and yields a zero-sized rectangle at the box corner.
    EXPECT_TRUE(m_Text.GetCharPos(&m_Font, u"", Rect<int>(100, 50, 10, 10), 0, 0, 0, out));
    EXPECT_EQ(out, Rect<int>(100, 50, 0, 0));
    // Indices run 0..length − 1, so 2 and -1 are refused for "AB". Elsewhere a length of 0
    // measures the whole string.
    EXPECT_FALSE(m_Text.GetCharPos(&m_Font, u"AB", Rect<int>(100, 50, 10, 10), 0, 0, 2, out));
    EXPECT_FALSE(m_Text.GetCharPos(&m_Font, u"AB", Rect<int>(100, 50, 10, 10), 0, 0, -1, out));
    // An explicit length cuts the text.
    EXPECT_FALSE(m_Text.GetCharPos(&m_Font, u"ABC", Rect<int>(100, 50, 10, 10), 0, 2, 2, out));
}

TEST_F(TextLayoutTest, LineBreakingCounts)
{
    // A single context is reused; each case overwrites the text, length, box and flags before
    // BreakLine.
    CTextRender::Context c;
    c.Font = &m_Font;
    struct Case {
        std::u16string text;
        int width;
        unsigned flags, start;
        bool early;
        int lineWidth;
        unsigned count;
        // Width excludes a trailing blank that ends a wrapped line, and Count includes that blank
        // or the line break. For example, "A B\nC" stops early after 4 characters with width 30,
        // and "AV" measures 18 because of kerning.
        int blanks;
    } cases[] = {
        {u"", 50, 0x8, 0, false, 0, 0, 1},
        {u"A B C", 100, 0x8, 0, false, 50, 5, 3},
        {u"A B\nC", 100, 0x8, 0, true, 30, 4, 2},
        {u"AB CDE", 45, 0x8, 0, true, 20, 3, 1},
        {u"AB CDE", 45, 0x8, 3, false, 30, 3, 1},
        {u"ABCDEFGHIJ", 35, 0x8, 0, true, 40, 4, 0},
        {u"AV", 100, 0x8, 0, false, 18, 2, 1},
    };
    for (const Case& k : cases) {
        c.Text = k.text.c_str();
        c.Length = unsigned(k.text.size());
        c.Rect = Rect<int>(0, 0, k.width, 100);
        c.Flags = k.flags;
        const CTextRender::Line line = m_Text.BreakLine(c, k.start);
        EXPECT_EQ(line.EndedEarly, k.early) << misc::WideToUtf8(k.text);
        EXPECT_EQ(line.Width, k.lineWidth) << misc::WideToUtf8(k.text);
        EXPECT_EQ(line.Count, k.count) << misc::WideToUtf8(k.text);
        EXPECT_EQ(line.Blanks, k.blanks) << misc::WideToUtf8(k.text);
    }
}

TEST_F(TextLayoutTest, TextSizeIsMeasuredPlain)
{
    struct Case {
        std::u16string text;
        unsigned flags;
        int w, h;
    } cases[] = {
        {u"", 0, 0, 0},
        {u"A", 0x400, 10, 12},
        {u"A\nAB", 0, 20, 26},             // two lines: widest line, second line's y + cell height
        {u"AB CD EF", 0x8 | 0x40, 80, 12}, // measured without wrapping or alignment
        {u"\x416", 0, 0, 12},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both components were written.
        misc::Vector<int> size(-1, -1);
        ASSERT_TRUE(m_Text.GetTextSize(&m_Font, c.text.c_str(), Rect<int>(0, 0, 20, 20), c.flags, 0, size));
        EXPECT_EQ(size.x, c.w) << misc::WideToUtf8(c.text);
        EXPECT_EQ(size.y, c.h) << misc::WideToUtf8(c.text);
    }
}

TEST_F(TextLayoutTest, HitTestsAtLineStartsEndsAndBetweenLines)
{
    // "AB" on the line 0..12, "CD" on 14..26 (indices: A0 B1 \n2 C3 D4).
    struct Case {
        // Points are relative to the box corner, since the box sits at 300,300. Characters are A0
        // B1 at x 0..9 and 10..19, and lines span 0..12 and 14..26.
        int px, py;
        // Exact mode returns -1 outside any character; otherwise the nearest character is taken.
        bool exact;
        int index;
        // left and upper tell which half of the character was hit. The middle row counts as lower,
        // so y 20 on the 14..26 line gives upper false.
        bool left, upper;
    } cases[] = {
        {0, 0, true, 0, true, true},     // line start
        {19, 11, true, 1, false, false}, // line end
        {20, 5, true, 1, false, true},   // right edge of the last glyph
        {5, 13, true, -1, false, false}, // between the lines
        {5, 13, false, -1, false, false},
        {0, 14, true, 3, true, true},    // second line start
        {25, 5, true, -1, false, false}, // past the line end
        {25, 5, false, 2, false, true},  // nearest: the line break at the end of the line
        {60, 20, false, 4, false, false}, // nearest on the second line; 20 is its middle
        {-7, 25, false, 3, true, false},
    };
    for (const Case& c : cases) {
        // 99 marks an index the call never wrote.
        int index = 99;
        bool left = false, upper = false;
        ASSERT_TRUE(m_Text.HitTest(&m_Font, u"AB\nCD", Rect<int>(300, 300, 100, 100), 0, 0, {c.px, c.py}, c.exact,
                                   index, left, upper));
        EXPECT_EQ(index, c.index) << c.px << "," << c.py << (c.exact ? " exact" : " nearest");
        // The side flags are compared only when a character was found.
        if (c.index >= 0) {
            EXPECT_EQ(left, c.left) << c.px << "," << c.py;
            EXPECT_EQ(upper, c.upper) << c.px << "," << c.py;
        }
    }
}

TEST_F(TextLayoutTest, InvalidCallsAreLoggedAndRefused)
{
    struct Case {
        // Each case combines flags that cannot go together: two horizontal alignments, centring
        // with justification, two vertical alignments, or 0x8 with 0x2 or 0x4.
        unsigned flags;
        const char* line;
    } cases[] = {
        {0x20 | 0x40, "Invalid horizontal text alignment"},
        {0x40 | 0x800, "Invalid horizontal text alignment"},
        {0x100 | 0x400, "Invalid vertical text alignment"},
        {0x8 | 0x2, "Invalid text wrapping flags"},
        {0x8 | 0x4, "Invalid text wrapping flags"},
    };
    for (const Case& c : cases) {
        misc::Vector<int> size;
        Rect<int> pos;
        int index = 0;
        bool l, u;
        EXPECT_FALSE(m_Text.GetCharPos(&m_Font, u"AB", Rect<int>(0, 0, 50, 50), c.flags, 0, 0, pos)) << c.line;
        EXPECT_FALSE(m_Text.HitTest(&m_Font, u"AB", Rect<int>(0, 0, 50, 50), c.flags, 0, {1, 1}, true, index, l, u));
        // A refused hit test still sets the index to -1.
        EXPECT_EQ(index, -1);
        EXPECT_TRUE(m_Log.Contains(c.line)) << c.line;
    }
    misc::Vector<int> size;
    EXPECT_FALSE(m_Text.GetTextSize(&m_Font, nullptr, Rect<int>(0, 0, 50, 50), 0, 0, size));
    EXPECT_TRUE(m_Log.Contains("CTextRender::RenderText - invalid string pointer"));
    // A null font is refused as well.
    EXPECT_FALSE(m_Text.GetTextSize(nullptr, u"A", Rect<int>(0, 0, 50, 50), 0, 0, size));
}

// Drawing through the renderer on the recording device. Window positions carry the device's
// half-pixel offset.
constexpr float kHalf = 0.5f;

class TextDrawTest : public TextLayoutTest {
protected:
    void SetUp() override
    {
        // Runs first so the font image is set before the font gets a texture.
        TextLayoutTest::SetUp();
        m_Device = qz::testing::UseRecordingDevice();
        ASSERT_NE(m_Device, nullptr);
        m_Renderer = std::make_unique<graphics::CRenderer>();
        // Source and window resolutions match, so positions map one to one apart from the
        // half-pixel offset.
        m_Renderer->SetSourceResolution(800, 600);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 800, 600));
        // A blank 128 × 64 surface gives glyph quads a texture to bind; their coordinates come
        // from the font image.
        m_Surface = core::CTextureManager::Instance().CreateSurface(128, 64);
        m_Texture = std::make_unique<graphics::CTexture>(m_Surface, 128, 64);
        // Without a texture on the font, glyph draws would not reach the device as textured.
        m_Font.Texture = m_Texture.get();
        // Reads back the device that CDirect3D holds after InitWindow, the one whose calls are
        // inspected.
        m_Device = static_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice());
        ASSERT_TRUE(m_Renderer->BeginScene());
        // Drops the calls made during setup and BeginScene.
        m_Device->ClearCalls();
    }
    void TearDown() override
    {
        // Ends the scene, then frees the texture before the renderer and purges surfaces before
        // Direct3D is released.
        m_Renderer->EndScene();
        m_Texture.reset();
        m_Renderer.reset();
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
        graphics::CDirect3D::Instance()->Release(false);
    }
    struct Draw {
        // Primitive type, taken from the draw call's first argument.
        uint32_t type;
        bool textured;
        std::vector<Vertex> vertices;
    };
    // The draws that reached the device since the last call, in order.
    std::vector<Draw> Draws()
    {
        // Flushing pushes batched geometry out first; a SetTexture call on stage 0 decides whether
        // later draws count as textured.
        m_Renderer->Flush();
        std::vector<Draw> out;
        const void* texture = nullptr;
        for (const auto& call : m_Device->Calls()) {
            if (call.Kind == device::Call::SetTexture && call.A == 0) texture = call.Object;
            if (call.Kind != device::Call::DrawPrimitiveUP) continue;
            Draw d{call.A, texture != nullptr, {}};
            // The recorded bytes are reinterpreted as whole Vertex records.
            d.vertices.resize(call.Data.size() / sizeof(Vertex));
            std::memcpy(d.vertices.data(), call.Data.data(), d.vertices.size() * sizeof(Vertex));
            out.push_back(std::move(d));
        }
        m_Device->ClearCalls();
        return out;
    }
    bool Render(const std::u16string& text, Rect<int> rect, unsigned flags, Color lineBg = Color(0u),
                int selStart = -1, int selEnd = -1, Color selBg = Color(0u))
    {
        // The arguments, in order: white text, the line background, green for selected text, the
        // selection background and the selection range.
        return m_Renderer->RenderText(&m_Font, text, rect, flags, 0, Color(0xFFFFFFFF), lineBg, Color(0xFF00FF00),
                                      selBg, selStart, selEnd);
    }

    device::CRecordingDevice* m_Device = nullptr;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
    graphics::CSurface* m_Surface = nullptr;
    std::unique_ptr<graphics::CTexture> m_Texture;
};

TEST_F(TextDrawTest, GlyphQuadsInOneBatch)
{
    ASSERT_TRUE(Render(u"AV\x416", Rect<int>(100, 50, 200, 100), 0));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].textured);
    // Two glyphs of two triangles each make 12 vertices.
    ASSERT_EQ(draws[0].vertices.size(), 12u); // the missing character draws nothing
    const Vertex* v = draws[0].vertices.data();
    EXPECT_FLOAT_EQ(v[0].x, 100 - kHalf);
    EXPECT_FLOAT_EQ(v[0].y, 50 - kHalf);
    // v[5] is the far corner of A: x reaches only 100 + 8 and y reaches 50 + 12.
    EXPECT_FLOAT_EQ(v[5].x, 108 - kHalf); // block width, not advance
    EXPECT_FLOAT_EQ(v[5].y, 62 - kHalf);  // cell height
    // v[6] opens V's quad at 100 + 10 − 2.
    EXPECT_FLOAT_EQ(v[6].x, 108 - kHalf); // kerned
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    const graphics::FontChar* a = m_Font.FindGlyph('A');
    EXPECT_FLOAT_EQ(v[0].u, a->U1);
    EXPECT_FLOAT_EQ(v[5].v, a->V2);

    // Text colour x current colour x font colour.
    m_Renderer->PushColor();
    // 0xFFFFFFFF times this colour times 0xFF808080 gives 0x80 in every channel.
    m_Renderer->SetColor(Color(128, 255, 255, 255));
    m_Font.Colour = Color(0xFF808080);
    ASSERT_TRUE(Render(u"A", Rect<int>(100, 50, 200, 100), 0));
    // Restores the colour pushed above so later draws are untinted.
    m_Renderer->PopColor();
    const auto tinted = Draws();
    ASSERT_EQ(tinted.size(), 1u);
    EXPECT_EQ(tinted[0].vertices[0].diffuse, 0x80808080u);
}

TEST_F(TextDrawTest, SelectionAndLineBackgroundLieUnderTheGlyphs)
{
    // A range of 1..1 selects B alone.
    ASSERT_TRUE(Render(u"ABC", Rect<int>(100, 50, 200, 100), 0, Color(0xFF0000FF), 1, 1, Color(0xFFFF0000)));
    const auto draws = Draws();
    // Line background, then the selection (one run of the same state), then the glyphs.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FALSE(draws[0].textured);
    // One untextured draw carries the line background quad (vertices 0..5) and then the selection
    // quad (6..11).
    ASSERT_EQ(draws[0].vertices.size(), 12u);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFF0000FFu);
    EXPECT_EQ(draws[0].vertices[6].diffuse, 0xFFFF0000u);
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = 6; i < 12; ++i) {
        minX = std::min(minX, draws[0].vertices[i].x);
        maxX = std::max(maxX, draws[0].vertices[i].x);
    }
    // The selection covers B's advance, 110..120.
    EXPECT_FLOAT_EQ(minX, 110 - kHalf);
    EXPECT_FLOAT_EQ(maxX, 120 - kHalf);
    const Draw& glyphs = draws.back();
    ASSERT_TRUE(glyphs.textured);
    ASSERT_EQ(glyphs.vertices.size(), 18u);
    EXPECT_EQ(glyphs.vertices[0].diffuse, 0xFFFFFFFFu);
    // The middle glyph, B, takes the selected-text colour.
    EXPECT_EQ(glyphs.vertices[6].diffuse, 0xFF00FF00u);
    EXPECT_EQ(glyphs.vertices[12].diffuse, 0xFFFFFFFFu);
}

TEST_F(TextDrawTest, UnderlineAndStrikethroughPerLine)
{
    // 0x1000 underlines and 0x2000 strikes through each line; the text has three lines, the middle
    // one empty.
    ASSERT_TRUE(Render(u"AB\n\nC", Rect<int>(100, 50, 200, 100), 0x1000 | 0x2000));
    std::vector<Vertex> lines;
    for (const Draw& d : Draws())
        if (d.type == device::PtLineList) lines.insert(lines.end(), d.vertices.begin(), d.vertices.end());
    // Each line adds two segments of two points.
    ASSERT_EQ(lines.size(), 12u); // three lines, each underlined and struck through
    struct Expected {
        // Lines sit 14 apart from y 50: underline 50 + 10 + 8 = 68, strikethrough 50 + 10 + 10/3 =
        // 63. The strikethrough runs 30 past the line width (20 + 30 = 50).
        float x1, x2, y;
    } expected[] = {
        {100, 120, 68}, {100, 150, 63}, // baseline 10: underline +8, strikethrough +10/3
        {100, 100, 82}, {100, 130, 77}, // the empty line: zero width, strikethrough still 30 long
        {100, 110, 96}, {100, 140, 91},
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(lines[2 * i].x, expected[i].x1 - kHalf) << i;
        EXPECT_FLOAT_EQ(lines[2 * i + 1].x, expected[i].x2 - kHalf) << i;
        EXPECT_FLOAT_EQ(lines[2 * i].y, expected[i].y - kHalf) << i;
    }
}

TEST_F(TextDrawTest, LongAndClippedTextsDrawWhole)
{
    // Far more glyphs than any fixed array or one batcher buffer holds.
    std::u16string text;
    // Gives 400 lines of "ABCD EFGH", 5600 pixels tall against a 600-pixel window.
    for (int i = 0; i < 4000; ++i) text += u"ABCD EFGH\n"[i % 10];
    ASSERT_TRUE(Render(text, Rect<int>(0, 0, 800, 600), 0x8));
    size_t vertices = 0;
    for (const Draw& d : Draws()) vertices += d.vertices.size();
    // Glyphs that land below the window are clipped away by the target, the rest arrive whole.
    EXPECT_GT(vertices, 0u);
    // A vertex count divisible by three means only whole triangles arrived.
    EXPECT_EQ(vertices % 3, 0u);

    // A rotated clip region cuts glyph quads into many-cornered pieces.
    m_Renderer->PushState();
    misc::Poly<4> diamond;
    diamond.Points[0] = {150.f, 20.f};
    diamond.Points[1] = {280.f, 150.f};
    diamond.Points[2] = {150.f, 280.f};
    diamond.Points[3] = {20.f, 150.f};
    m_Renderer->SetClipPoly(diamond);
    misc::Poly<4> square;
    square.Points[0] = {40.f, 40.f};
    square.Points[1] = {260.f, 40.f};
    square.Points[2] = {260.f, 260.f};
    square.Points[3] = {40.f, 260.f};
    m_Renderer->SetClipPoly(square);
    ASSERT_TRUE(Render(text.substr(0, 300), Rect<int>(0, 0, 300, 300), 0x8));
    m_Renderer->PopState();
    vertices = 0;
    for (const Draw& d : Draws()) {
        vertices += d.vertices.size();
        for (const Vertex& v : d.vertices) {
            // Checks against the diamond's horizontal extent, 20..280, with a small tolerance.
            EXPECT_GE(v.x, 20.f - 0.01f);
            EXPECT_LE(v.x, 280.f + 0.01f);
        }
    }
    EXPECT_GT(vertices, 0u);
    EXPECT_EQ(vertices % 3, 0u);
}

TEST_F(TextDrawTest, RendererStringEntryPoint)
{
    // Centred on a point: a 1000 x 1000 box around it.
    m_Renderer->RenderString(&m_Font, u"AB", 300, 200, 0, 0, 0, Color(0xFFFFFFFF), Color(0u));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 290 - kHalf);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 193 - kHalf);
    Rect<int> box(0, 0, 10, 10);
    // Two horizontal alignments together are refused.
    EXPECT_FALSE(m_Renderer->RenderText(&m_Font, u"A", box, 0x20 | 0x80, 0, Color(), Color(0u), Color(), Color(0u),
                                        -1, -1));
    // A length beyond the string never reads past it.
    EXPECT_TRUE(m_Renderer->RenderText(&m_Font, u"A", box, 0, 50, Color(), Color(0u), Color(), Color(0u), -1, -1));
    // Only the last call drew; the refused one added nothing.
    EXPECT_EQ(Draws().size(), 1u);
}

} // namespace
