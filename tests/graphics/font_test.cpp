/*
 * Tests the building of binary font images from XML property text and CFont reading over them.
 * Covered are glyph rectangles and texture coordinates, header metrics taken in document order,
 * kerning and string widths, rejection of damaged images, and build errors. CFontManager is tested
 * inside a scratch folder. Fonts declared on one properties file share an image, and missing
 * textures or files are logged. Bindump files are written and then preferred over the XML, except
 * when they are broken or a localised properties file exists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/game_pack.h"
#include "device_test_helpers.h"
#include "diag/message.h"
#include "fixtures/fontwriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/font_manager.h"
#include "graphics/texture.h"
#include "misc/interned_string.h"
#include "misc/user_language.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz;
using graphics::CFont;
using graphics::FontChar;

// The default 100 x 50 texture size is what pixel rectangles are divided by to get U and V. Every
// image must both build and validate, so the tests work only on valid images.
std::vector<uint8_t> Build(const std::string& body, int texW = 100, int texH = 50)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
    std::vector<uint8_t> image;
    EXPECT_EQ(graphics::BuildFontImage(xml.data(), xml.size(), texW, texH, image), graphics::FontBuildResult::Ok);
    EXPECT_TRUE(graphics::ValidateFontImage(image.data(), image.size()));
    return image;
}

// Sets a font over the image's bytes. Callers keep the vector alive for as long as the font is
// used.
CFont Over(const std::vector<uint8_t>& image)
{
    CFont f;
    f.SetImage(image.data());
    return f;
}

TEST(FontImage, GlyphsFromCharElements)
{
    const auto image = Build("<Font><Char Code=\"A\" Rect=\"10 20 30 40\" Width=\"7.9\"/>"
                             "<Char Rect=\"1 2 3 4\"/>"              // no Code: replaces A
                             "<char code=\"B\" rect=\"0 0 5 9\"/>"   // names in any case
                             "<Ch Co=\"\u0416x\" Re=\"0 0 4 4\"/>"   // shorter names count as the keyword
                             "</Font>");
    const CFont f = Over(image);
    const FontChar* a = f.FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->X, 1);
    EXPECT_EQ(a->Y, 2);
    EXPECT_EQ(a->W, 2);
    EXPECT_EQ(a->H, 3);
    EXPECT_EQ(a->Width, 7); // kept from the previous Char, truncated
    const FontChar* b = f.FindGlyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width, 7);
    // B's rectangle 0 0 5 9 gives W = 5 and H = 9 - 0 + 1 = 10. So U2 = 5 / 100 and V2 = 10 / 50.
    EXPECT_FLOAT_EQ(b->U2, 5.f / 100.f);
    EXPECT_FLOAT_EQ(b->V2, 10.f / 50.f);
    // The code string is U+0416 followed by x. Only U+0416 becomes the glyph code, and the x is
    // ignored.
    ASSERT_NE(f.FindGlyph(0x416), nullptr); // UTF-8 code, first unit only
    EXPECT_EQ(f.FindGlyph(0x416)->W, 4);
    // Space and line break are always there; 32 from the file is replaced.
    EXPECT_NE(f.FindGlyph(10), nullptr);
    EXPECT_EQ(f.FindGlyph(10)->Width, 0);
}

TEST(FontImage, RectOf10_20_30_40)
{
    const auto image = Build("<Font><Char Code=\"x\" Rect=\"10 20 30 40\" Width=\"3\"/></Font>");
    const CFont f = Over(image);
    const FontChar* g = f.FindGlyph('x');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->X, 10);
    EXPECT_EQ(g->Y, 20);
    // W is right minus left, 30 - 10 = 20. H counts both edges, 40 - 20 + 1 = 21.
    EXPECT_EQ(g->W, 20);
    EXPECT_EQ(g->H, 21);
}

TEST(FontImage, MetricsInDocumentOrder)
{
    // Padding is read as left, top, right, bottom. In the first case, PixHeight 20 comes before
    // Padding and is reduced by top plus bottom: 20 - 2 - 4 = 14.
    struct Case {
        const char* attributes;
        int pixHeight, baseline, space, symbolGap, lineGap, left, right, top, bottom;
    } cases[] = {
        {"Padding=\"1 2 3 4\" PixHeight=\"20\" Baseline=\"15\" Space=\"6\" SymbolGap=\"1\" LineGap=\"3\"",
         14, -1, 6, 1, 3, 1, 3, 2, 4},
        // PixHeight before Padding is not reduced.
        {"PixHeight=\"20\" Padding=\"1 2 3 4\" Baseline=\"5\"", 20, 15, 0, 0, 0, 1, 3, 2, 4},
        {"PixHeight=\"abc\" Space=\"0x10\" Padding=\"0x10 010\"", 0, 0, 0, 0, 0, 16, 0, 8, 0},
    };
    // Baseline is PixHeight minus the attribute: 14 - 15 = -1 in the first case and 20 - 5 = 15 in
    // the second. In the third case, Padding reads 0x10 as 16 and 010 as 8, while Space and
    // PixHeight end up 0.
    for (const Case& c : cases) {
        const auto image = Build(std::string("<Font ") + c.attributes + "/>");
        const CFont f = Over(image);
        EXPECT_EQ(f.PixHeight, c.pixHeight) << c.attributes;
        EXPECT_EQ(f.Baseline, c.baseline) << c.attributes;
        EXPECT_EQ(f.SpaceWidth, c.space) << c.attributes;
        EXPECT_EQ(f.SymbolGap, c.symbolGap) << c.attributes;
        EXPECT_EQ(f.LineSpacing, c.lineGap) << c.attributes;
        EXPECT_EQ(f.PaddingLeft, c.left) << c.attributes;
        EXPECT_EQ(f.PaddingRight, c.right) << c.attributes;
        EXPECT_EQ(f.PaddingTop, c.top) << c.attributes;
        EXPECT_EQ(f.PaddingBottom, c.bottom) << c.attributes;
        // The synthesized space glyph takes its advance from Space.
        EXPECT_EQ(f.FindGlyph(32)->Width, uint16_t(c.space));
    }
}

TEST(FontImage, KerningAndStringWidth)
{
    const auto image = Build("<Font Space=\"4\" SymbolGap=\"1\" KernPairs=\"  AV  x VA AZ A\" KernData=\"-2 9 3\">"
                             "<Char Code=\"A\" Rect=\"0 0 5 9\" Width=\"6\"/><Char Code=\"V\" Rect=\"0 0 5 9\" Width=\"5\"/>"
                             "<Char Code=\" \" Rect=\"0 0 5 9\" Width=\"50\"/></Font>");
    const CFont f = Over(image);
    // Tokens: "" (skipped, uses -2), "AV" -> 9, "x" skipped, "VA" -> empty value 0, "AZ" dropped, "A" skipped.
    EXPECT_EQ(f.GetKerning(f.FindGlyph('V'), 'A'), 9);
    EXPECT_EQ(f.GetKerning(f.FindGlyph('A'), 'V'), 0);
    EXPECT_EQ(f.GetKerning(f.FindGlyph('A'), 'Q'), 0);
    // Three pairs read ("AV", "VA", "AZ") are counted in the size even where merged or dropped.
    EXPECT_EQ(image.size(), 48u + 36u * 4u + 4u * 3u);

    const std::vector<uint8_t> av = Build("<Font KernPairs=\"AV\" KernData=\"-2\"><Char Code=\"A\" Width=\"6\"/>"
                                          "<Char Code=\"V\" Width=\"5\"/></Font>");
    const CFont g = Over(av);
    struct Case {
        std::u16string text;
        int width;
    } cases[] = {
        {u"", 0}, {u"A", 6}, {u"AV", 9}, {u"VA", 11}, {u"\x416\x417", 0}, {u"A\x416V", 11}, {u"A V", 11},
        {u"A\nV", 11},
    };
    // With no SymbolGap or Space here, "AV" gives 6 + 5 - 2 = 9, and "VA" has no pair, giving 11.
    // An unknown glyph adds 0 and, between A and V, stops the -2. A space or line break between
    // them adds 0.
    for (const Case& c : cases) EXPECT_EQ(g.GetStringWidth(c.text), c.width);
    // The synthesized space replaces the file's one.
    EXPECT_EQ(f.FindGlyph(' ')->Width, 4);
    // SymbolGap 1 follows every glyph, including the space of width 4: 6 + 1 + 4 + 1 + 6 + 1 = 19.
    EXPECT_EQ(f.GetStringWidth(u"A A"), 6 + 1 + 4 + 1 + 6 + 1);
}

TEST(FontImage, CorruptImagesAreRefused)
{
    auto good = Build("<Font KernPairs=\"AV\" KernData=\"-2\"><Char Code=\"A\" Width=\"6\"/>"
                      "<Char Code=\"V\" Width=\"5\"/></Font>");
    // Points at glyph i, found after the 48-byte header at 36 bytes per glyph. The good image
    // holds four glyphs, so index 3 is the last.
    auto glyph = [](std::vector<uint8_t>& img, int i) { return reinterpret_cast<FontChar*>(img.data() + 48 + 36 * i); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"magic", [](auto& img) { img[3] = 2; }},
        {"size field", [](auto& img) { img[4] += 1; }},
        {"truncated", [](auto& img) { img.resize(40); }},
        {"glyph count", [](auto& img) { std::memset(img.data() + 44, 0x7F, 4); }},
        {"kerning past the end", [&](auto& img) { glyph(img, 3)->KerningCount = 1000; }},
        {"kerning offset past the end", [&](auto& img) { glyph(img, 3)->KerningOffset = 0xFFFFFFF0u; }},
        {"kerning inside the glyphs", [&](auto& img) { glyph(img, 3)->KerningOffset = 48; }},
        {"glyph order", [&](auto& img) { std::swap(glyph(img, 0)->Code, glyph(img, 1)->Code); }},
    };
    for (const Case& c : cases) {
        auto img = good;
        c.damage(img);
        std::string reason;
        EXPECT_FALSE(graphics::ValidateFontImage(img.data(), img.size(), &reason)) << c.what;
        // Each refusal must also explain itself through the reason string.
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_FALSE(graphics::ValidateFontImage(nullptr, 0));
}

TEST(FontImage, TooLongValuesAndNonXml)
{
    std::vector<uint8_t> image;
    // A 40000-character attribute value is refused as too long before any glyph is built.
    const std::string longValue = "<?xml?><Font KernPairs=\"" + std::string(40000, 'a') + "\"/>";
    EXPECT_EQ(graphics::BuildFontImage(longValue.data(), longValue.size(), 1, 1, image),
              graphics::FontBuildResult::ValueTooLong);
    EXPECT_EQ(graphics::BuildFontImage("hello", 5, 1, 1, image), graphics::FontBuildResult::NotXml);
}

// The font manager over a folder of its own.
class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setting the user language to "de" makes the manager look for localised copies under
        // !langs/de. TearDown clears the language again.
        diag::message::Supress(true);
        m_Folder.emplace("qz_fonts_", "fonts");
        misc::SetUserLanguage("de");
        fixtures::FontSpec spec;
        spec.chars = u"AB";
        spec.kernPairs = u"AB";
        spec.kernData = "-3";
        // The fixture font has glyphs A and B with an AB kerning of -3. Only its properties text
        // is kept, and it is written as fonts/a.xml.
        m_Properties = fixtures::MakeBitmapFont(spec).properties;
        Write("fonts/a.xml", m_Properties);
    }
    void TearDown() override
    {
        misc::SetUserLanguage("");
        m_Folder.reset();
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    core::FontDeclaration Declare(const char* id, const char* image, const char* file, uint32_t colour = 0xFFFFFFFF)
    {
        core::FontDeclaration d;
        d.id = CInternedString(StringA88(id));
        d.image = CInternedString(StringA88(image));
        d.file = file;
        d.color = graphics::Color(colour);
        return d;
    }
    std::unique_ptr<core::CFontManager> MakeManager()
    {
        m_Pack = std::make_unique<core::CGamePack>("");
        // Only "tex" and "tex2" resolve to the fixture's textures. Any other id yields nullptr,
        // which the manager treats as a missing texture.
        return std::make_unique<core::CFontManager>(m_Pack.get(), [this](const char* id) -> graphics::CTexture* {
            if (std::strcmp(id, "tex") == 0) return &m_Texture;
            if (std::strcmp(id, "tex2") == 0) return &m_Texture2;
            return nullptr;
        });
    }

    qz::testing::LogCapture m_Log;
    std::optional<qz::testing::WorkFolder> m_Folder;
    std::string m_Properties;
    graphics::CTexture m_Texture{nullptr, 128, 16};
    graphics::CTexture m_Texture2{nullptr, 128, 16};
    std::unique_ptr<core::CGamePack> m_Pack;
};

TEST_F(FontManagerTest, FontsSharingAPropertiesFileShareOneImage)
{
    auto manager = MakeManager();
    CFont a, b;
    ASSERT_TRUE(manager->LoadItem(Declare("a", "tex", "fonts/a.xml", 0xFF102030), a));
    ASSERT_TRUE(manager->LoadItem(Declare("b", "tex2", "fonts/a.xml"), b));
    // Both fonts come from the same properties file, so they share one image pointer. Texture,
    // colour and name still follow each declaration.
    EXPECT_EQ(a.GetImage(), b.GetImage());
    EXPECT_EQ(b.Texture, &m_Texture2);
    EXPECT_EQ(a.Colour.ToARGB(), 0xFF102030u);
    EXPECT_EQ(b.PixHeight, 12);
    EXPECT_STREQ(b.Name.c_str(), "b");
    // Each fixture glyph advances 8, and the AB kerning of -3 gives 13.
    EXPECT_EQ(a.GetStringWidth(u"AB"), 8 + 8 - 3);
}

TEST_F(FontManagerTest, MissingTextureOrPropertiesFail)
{
    auto manager = MakeManager();
    CFont f;
    EXPECT_FALSE(manager->LoadItem(Declare("a", "nope", "fonts/a.xml"), f));
    EXPECT_TRUE(m_Log.Contains("Cannot find 'a' font's texture 'nope'"));
    EXPECT_FALSE(manager->LoadItem(Declare("b", "tex", "fonts/none.xml"), f));
    EXPECT_TRUE(m_Log.Contains("Cannot find 'b' font's properties file 'fonts/none.xml'"));
    Write("fonts/bad.xml", "not xml at all");
    EXPECT_FALSE(manager->LoadItem(Declare("c", "tex", "fonts/bad.xml"), f));
    EXPECT_TRUE(m_Log.Contains("Font 'c' properties file 'fonts/bad.xml' is not XML"));
    // XML without glyphs still makes a font (space and line break only), with a warning.
    Write("fonts/empty.xml", "<?xml version=\"1.0\"?><Fnt/>");
    EXPECT_TRUE(manager->LoadItem(Declare("d", "tex", "fonts/empty.xml"), f));
    EXPECT_TRUE(m_Log.Contains("Font 'd' properties file 'fonts/empty.xml' has no glyphs"));
    EXPECT_EQ(f.GetStringWidth(u"A A"), 0);
    // Declarations become items only when they load; reloading always answers true.
    core::CResourceDeclarations group;
    group.declarations.push_back(Declare("good", "tex", "fonts/a.xml"));
    group.declarations.push_back(Declare("bad", "tex", "fonts/none.xml"));
    int counter = 0;
    manager->CreateItems(group, &counter);
    // The counter advances for both declarations, although only "good" becomes an item.
    EXPECT_EQ(counter, 2);
    EXPECT_NE(manager->GetItem("good"), nullptr);
    EXPECT_EQ(manager->GetItem("bad"), nullptr);
    EXPECT_STREQ(manager->GetItemId(manager->GetItem("good")), "good");
    EXPECT_TRUE(manager->ReloadItem(Declare("bad", "tex", "fonts/none.xml"), f));
}

TEST_F(FontManagerTest, DumpsAreWrittenAndLoadedInstead)
{
    std::vector<uint8_t> built;
    {
        auto manager = MakeManager();
        CFont f;
        ASSERT_TRUE(manager->LoadItem(Declare("a", "tex", "fonts/a.xml"), f));
        // The header's Size field gives the whole image length, so this copies the exact built
        // bytes.
        built.assign(static_cast<const uint8_t*>(f.GetImage()),
                     static_cast<const uint8_t*>(f.GetImage()) + graphics::FontHeader(f.GetImage())->Size);
        EXPECT_TRUE(manager->SaveBindumps());
    }
    std::ifstream in("fonts/a.xml.bindump", std::ios::binary);
    const std::vector<uint8_t> dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump, built);

    // The dump is used even when the XML goes away, and is not written again.
    fs::remove("fonts/a.xml");
    auto manager = MakeManager();
    CFont f;
    ASSERT_TRUE(manager->LoadItem(Declare("a", "tex", "fonts/a.xml"), f));
    EXPECT_EQ(f.GetStringWidth(u"AB"), 13);
    fs::remove("fonts/a.xml.bindump");
    // This manager loaded from the dump, so saving does not recreate the removed file.
    EXPECT_TRUE(manager->SaveBindumps());
    EXPECT_FALSE(fs::exists("fonts/a.xml.bindump"));
}

TEST_F(FontManagerTest, BadDumpShowsErrorAndTheXmlIsUsed)
{
    // The three dumps are empty, signature only, and a header-length buffer followed by zeros.
    // Each one must log the format error and fall back to the XML.
    const std::vector<std::string> dumps = {"", "FNT", std::string("FNT\x01\xff\0\0\0", 8) + std::string(60, '\0')};
    for (const std::string& bytes : dumps) {
        Write("fonts/a.xml.bindump", bytes);
        auto manager = MakeManager();
        CFont f;
        ASSERT_TRUE(manager->LoadItem(Declare("a", "tex", "fonts/a.xml"), f));
        EXPECT_EQ(f.GetStringWidth(u"AB"), 13);
        EXPECT_TRUE(m_Log.Contains("'fonts/a.xml.bindump' has wrong format version or is corrupted."));
    }
}

TEST_F(FontManagerTest, LocalisedPropertiesNeverUseTheDump)
{
    fixtures::FontSpec spec;
    spec.chars = u"AB";
    spec.advance = 20;
    // The German copy has no kerning and an advance of 20, so "AB" measures 40.
    Write("!langs/de/fonts/a.xml", fixtures::MakeBitmapFont(spec).properties);
    // A valid dump of the plain font is present but must be ignored.
    std::vector<uint8_t> plain = Build(m_Properties.substr(m_Properties.find('>') + 1));
    std::ofstream("fonts/a.xml.bindump", std::ios::binary).write(reinterpret_cast<const char*>(plain.data()),
                                                                 std::streamsize(plain.size()));
    auto manager = MakeManager();
    CFont f;
    ASSERT_TRUE(manager->LoadItem(Declare("a", "tex", "fonts/a.xml"), f));
    EXPECT_EQ(f.GetStringWidth(u"AB"), 40);
}

} // namespace
