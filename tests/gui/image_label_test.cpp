/*
 * ImageWidgetTest makes textures on the recording device and keeps them until teardown, which
 * purges unused surfaces and releases the device. Its tests check where each stretch type puts the
 * image. LabelTest builds a bitmap font of ten letters by code, hands its image to a CFont, and
 * checks justification from descriptions, font-scale clamping, sizing to the text and translation
 * of "$" ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fixtures/fontwriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui_test_helpers.h"
#include "misc/string_table.h"

namespace {

using namespace qz;
using gui::CImageWidget;
using gui::CLabelWidget;
using misc::Rect;

struct ImageWidgetTest : ::testing::Test {
    void SetUp() override { ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr); }
    void TearDown() override
    {
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
        graphics::CDirect3D::Instance()->Release(false);
    }
    // The fixture owns each texture, so the texture outlives the widgets made from it within a
    // test.
    graphics::CTexture* Texture(uint16_t w, uint16_t h)
    {
        m_Textures.push_back(
            std::make_unique<graphics::CTexture>(core::CTextureManager::Instance().CreateSurface(w, h), 0, 0));
        return m_Textures.back().get();
    }
    std::vector<std::unique_ptr<graphics::CTexture>> m_Textures;
};

TEST_F(ImageWidgetTest, StretchTypesPlaceTheImage)
{
    struct Case {
        uint16_t tw, th;
        int type;
        float w, h;
        Rect<float> placed;
    };
    // Placed rectangles as x, y, width, height in a 200 x 200 widget. Proportional scales 100 x 50
    // by 2 to 200 x 100, centred at y 50. OnlyDecrease and No keep 100 x 50, centred at (50, 75).
    // OnlyDecrease shrinks 400 x 100 by half to 200 x 50 at y 75. Type 9 acts as Maximum, and a
    // zero width falls back to the texture's 100.
    const Case cases[] = {
        {100, 50, CImageWidget::StretchMaximum, 200, 200, {0, 0, 200, 200}},
        {100, 50, CImageWidget::StretchProportional, 200, 200, {0, 50, 200, 100}},
        {100, 50, CImageWidget::StretchOnlyDecrease, 200, 200, {50, 75, 100, 50}},
        {100, 50, CImageWidget::StretchNo, 200, 200, {50, 75, 100, 50}},
        {400, 100, CImageWidget::StretchOnlyDecrease, 200, 200, {0, 75, 200, 50}},
        {100, 50, 9, 200, 200, {0, 0, 200, 200}},
        {100, 50, CImageWidget::StretchMaximum, 0, 200, {0, 0, 100, 200}}, // zero width: the texture's
    };
    for (const Case& c : cases) {
        boost::intrusive_ptr<CImageWidget> w(new CImageWidget(graphics::CImage(Texture(c.tw, c.th)), "", 0, 0));
        EXPECT_EQ(w->GetSize(), misc::Vector<float>(c.tw, c.th));
        // New image widgets start disabled.
        EXPECT_TRUE(w->HasFlags(gui::CBaseWidget::FlagDisabled));
        w->SetStretchType(CImageWidget::StretchType(c.type));
        w->SetSize(c.w, c.h);
        EXPECT_EQ(w->GetImage().GetRect(), c.placed) << c.tw << "x" << c.th << " type " << c.type;
    }
}

TEST_F(ImageWidgetTest, PlacementFollowsTheLastOneUntilTheImageIsSetAgain)
{
    graphics::CTexture* t = Texture(100, 50);
    boost::intrusive_ptr<CImageWidget> w(new CImageWidget(graphics::CImage(t), "", 0, 0));
    w->SetSize(200, 200);
    w->SetStretchType(CImageWidget::StretchProportional);
    // Changing the stretch type alone does not move the image; the next SetImage applies it.
    EXPECT_EQ(w->GetImage().GetRect(), Rect<float>(0, 0, 200, 200));
    w->SetImage(graphics::CImage(t));
    EXPECT_EQ(w->GetImage().GetRect(), Rect<float>(0, 50, 200, 100));
    EXPECT_EQ(w->GetPreferredSize(), misc::Vector<float>(0, 0));
    w->SetStretchType(CImageWidget::StretchNo);
    // With StretchNo the preferred size is the image's current 200 x 100, not the texture's 100 x
    // 50.
    EXPECT_EQ(w->GetPreferredSize(), misc::Vector<float>(200, 100));

    // An unknown image name leaves the widget at zero size.
    boost::intrusive_ptr<CImageWidget> none(new CImageWidget("no such image"));
    EXPECT_EQ(none->GetSize(), misc::Vector<float>(0, 0));
}

// Glyphs advance 10, pixel height 12, lines 14 apart.
std::vector<uint8_t> FontImage()
{
    fixtures::FontSpec spec;
    spec.chars = u"ABCDEFGHIJ";
    spec.advance = 10;
    spec.ink = 8;
    spec.space = 10;
    // Advance 10 with 8 of ink, and a space as wide as a glyph.
    const fixtures::FontFiles files = fixtures::MakeBitmapFont(spec);
    std::vector<uint8_t> image;
    graphics::BuildFontImage(files.properties.data(), files.properties.size(), int(files.width), int(files.height),
                             image);
    return image;
}

struct LabelTest : ::testing::Test {
    void SetUp() override { m_Font.SetImage(m_Image.data()); }
    boost::intrusive_ptr<CLabelWidget> Label(const std::u16string& text)
    {
        return new CLabelWidget(&m_Font, text, "label", 0, 0);
    }
    // Declared before m_Font, so the image is built first and destroyed last; SetUp gives the font
    // a pointer into it.
    std::vector<uint8_t> m_Image = FontImage();
    graphics::CFont m_Font;
};

TEST_F(LabelTest, JustificationFromDescriptions)
{
    const struct {
        const char* value;
        int flags;
    } cases[] = {
        {"center", 0x240}, {"right top", 0x180}, {"CENTER", 0},     {"left bottom", 0x420},
        {"", 0},           {"topleft", 0x120},   {"right", 0x80},   {"bottom center", 0x440},
    };
    // "CENTER" gives 0, like the empty value, so the words must be in lower case; "topleft" with
    // no space is still read.
    for (const auto& c : cases) {
        qz::testing::Description d(std::string("<label_widget justification='") + c.value + "'/>");
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget());
        label->Load(d.Element(), core::CSettingsGroup::Empty());
        EXPECT_EQ(label->GetTextFlags(), c.flags) << c.value;
        EXPECT_EQ(label->GetFont(), nullptr);
        EXPECT_EQ(label->GetSize(), misc::Vector<float>(0, 0)) << "no font: no space";
    }
    boost::intrusive_ptr<CLabelWidget> label = Label(u"");
    label->SetJustifications(gui::JustifyLeft, 5);
    EXPECT_EQ(label->GetTextFlags(), 0x20);
    // This pair gives the same flags as the description "bottom center".
    label->SetJustifications(gui::JustifyCenterH, gui::JustifyBottom);
    EXPECT_EQ(label->GetTextFlags(), 0x440);
}

TEST_F(LabelTest, FontScaleIsClamped)
{
    boost::intrusive_ptr<CLabelWidget> label = Label(u"A");
    // Scales are held within 0.1..100.
    for (auto [in, out] : {std::pair{0.f, 0.1f}, {-3.f, 0.1f}, {2.f, 2.f}, {1000.f, 100.f}}) {
        label->SetFontScale(in);
        EXPECT_FLOAT_EQ(label->GetFontScale(), out) << in;
    }
    label->Update();
    // After Update, the rotation is a scale by the clamped 100.
    EXPECT_EQ(label->GetRotation(), misc::MatrixScale(100.f, 100.f));
}

TEST_F(LabelTest, ResizeToFitTextGrowsOrFitsExactly)
{
    boost::intrusive_ptr<CLabelWidget> label = Label(u"ABC");
    label->SetInsets({1, 2, 3, 4});
    graphics::CTextRender text;
    misc::Vector<int> measured;
    ASSERT_TRUE(text.GetTextSize(&m_Font, u"ABC", Rect<int>(1, 3, 0, 0), 0, 0, measured));
    ASSERT_GT(measured.x, 0);
    // The insets add 1 + 2 = 3 to the width and 3 + 4 = 7 to the height of the measured text.
    const misc::Vector<float> fit(3.f + float(measured.x), 7.f + float(measured.y));

    label->SetSize(500, 2);
    // With false the size only grows: the width stays 500 while the height rises from 2.
    label->ResizeToFitText(false);
    EXPECT_EQ(label->GetSize(), misc::Vector<float>(500.f, fit.y)) << "only grows";
    label->ResizeToFitText(true);
    EXPECT_EQ(label->GetSize(), fit);
    // Scale 2 doubles the measured text but not the insets.
    label->SetFontScale(2);
    EXPECT_EQ(label->GetPreferredSize(), misc::Vector<float>(3.f + 2.f * float(measured.x), 7.f + 2.f * float(measured.y)));
}

TEST_F(LabelTest, WordWrappedEmptyLabelCountsTheTopInsetTwice)
{
    boost::intrusive_ptr<CLabelWidget> label = Label(u"");
    label->SetWordBreak(true);
    label->SetInsets({5, 7, 11, 13});
    label->SetSize(100, 100);
    // The width stays 100, and the third inset value, 11, is counted twice in the height.
    EXPECT_EQ(label->GetPreferredSize(), misc::Vector<float>(100.f, 11.f + 13.f + 11.f));
}

TEST_F(LabelTest, TextIsTranslated)
{
    const std::string strings = "<?xml version=\"1.0\"?><strings><s id=\"7\">Loading</s></strings>";
    // Id 7 maps to "Loading". In the text, "$7" becomes that string and "$$" a single "$", and the
    // UTF-8 bytes come out as the same letters in UTF-16.
    ASSERT_TRUE(misc::CStringTable::Instance().LoadXml(strings.data(), strings.size()));
    qz::testing::Description d("<label_widget text='$7 \xc3\xa9t\xc3\xa9 $$'/>");
    boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget());
    label->Load(d.Element(), core::CSettingsGroup::Empty());
    EXPECT_EQ(label->GetText(), u"Loading \u00e9t\u00e9 $");
    // SetText translates too.
    label->SetText(u"$7");
    EXPECT_EQ(label->GetText(), u"Loading");
    // Freeing the table keeps id 7 from reaching later tests.
    misc::CStringTable::Instance().Free();
}

} // namespace
