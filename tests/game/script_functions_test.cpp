// The game's small script helpers on clips built from description text, a bitmap font and a
// renderer on the recording device.
#include "game/script_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/settings.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "graphics/device_test_helpers.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "graphics/vertex.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_test_support.h"
#include "misc/anim/text_object.h"
#include "recording_renderer.h"
#include "steps_clip.h"

namespace {

using qz::misc::Rect;
using qz::misc::anim::CClip;
using qz::misc::anim::CTextObject;

using qz::testing::kPlainClip;
using qz::testing::kStepsClip;

// Each test gets a scratch folder, a test clock and the "steps" clip already loaded. Members are
// built before SetUp runs, so the folder and clock exist when the clip is stored and loaded; they
// are destroyed in reverse order, the clip first.
class ScriptFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The description has to be stored before Load asks for the id "steps". An ASSERT failing
        // in SetUp stops the test body from running on an unloaded clip.
        cliptest::LoadStore(kStepsClip);
        ASSERT_TRUE(clip.Load("steps"));
    }
    cliptest::ScratchFolder folder{"qz_script_functions"};
    cliptest::Clock clock;
    CClip clip;
};

// An empty name and a name of ASCII spaces only are refused. A tab, a space before a letter and
// the code point U+3000 all count as valid. The failure message streams the name's length to tell
// the cases apart.
TEST(IsValidProfileName, OnlyTheBlankCountsAsBlank)
{
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {{u"", false}, {u"   ", false}, {u"\t", true}, {u" a", true}, {u"\x3000", true}};
    for (const auto& c : cases)
        EXPECT_EQ(game::IsValidProfileName(c.name), c.valid) << c.name.size();
}

// The lookups compare addresses. An empty CSettings and a document with Constants one level under
// another element both give the shared empty group. Only a top element named Constants is
// returned, and its attribute reads back as the string "2".
TEST(GetConstantsGroup, TheDirectChildOfTheRootOrTheSharedEmptyGroup)
{
    qz::core::CSettings root;
    EXPECT_EQ(&game::GetConstantsGroup(root), &qz::core::CSettingsGroup::Empty());
    ASSERT_TRUE(root.LoadXmlString("<?xml version=\"1.0\"?><other><Constants deep=\"1\"/></other>"));
    EXPECT_EQ(&game::GetConstantsGroup(root), &qz::core::CSettingsGroup::Empty()) << "not searched below";
    ASSERT_TRUE(root.LoadXmlString("<?xml version=\"1.0\"?><Constants fade=\"2\"/>"));
    EXPECT_EQ(game::GetConstantsGroup(root).GetValue("fade"), "2");
}

TEST_F(ScriptFunctionsTest, ReplaceTextChangesEveryTextObjectOfTheId)
{
    // Only the first "label" gets a string id. After the replacement both text objects of that id
    // must have lost their key, so the check covers an object that had one and one that had none.
    static_cast<CTextObject*>(clip.FindObject("label"))->SetStringId("one");
    EXPECT_TRUE(game::ReplaceTextInClipW(clip, "label", u"new"));
    int changed = 0;
    for (auto* o : clip.GetObjects())
        if (auto* t = dynamic_cast<CTextObject*>(o); t && t->GetId() == qz::StringA88("label")) {
            EXPECT_EQ(t->GetText(), u"new");
            EXPECT_TRUE(t->GetStringId().empty()) << "the text key is cleared";
            ++changed;
        }
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, "picture", u"new")) << "only an image has that id";
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, "nothing", u"new"));
}

// In kStepsClip the visible key points are at 0, 1000 and 3000, and the invisible ones are at 500
// and 2000. Each row gives a clip time and the expected next and previous phrase times, with -1
// for none: at 1500 they are 3000 and 0, and at 3500 both are -1.
TEST_F(ScriptFunctionsTest, PhraseTimesFollowTheVisibleKeyPoints)
{
    const struct {
        int time, next, previous;
    } cases[] = {{1500, 3000, 0}, {500, 1000, -1}, {3500, -1, -1}, {0, 1000, -1}};
    for (const auto& c : cases) {
        clip.SetTime(c.time);
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, false), c.next) << c.time;
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, true), c.previous) << c.time;
    }
    // The plain description is stored before Load asks for "plain". The "steps" clip of the
    // fixture stays loaded.
    cliptest::LoadStore(kPlainClip);
    CClip plain;
    ASSERT_TRUE(plain.Load("plain"));
    EXPECT_EQ(game::GetNextClipPhraseTime(plain, false), -1) << "no \"__show_steps_object\"";
}

// A clip of 101 x 51 whose one picture, 16 x 16, sits at its centre.
const char* kFramedClip = R"(<?xml version="1.0"?><Clip id="framed" w="101" h="51">
  <image id="pic" i_id="red" vis="true"><kp t="0" p="50 25" py="-8 -8 8 -8 8 8 -8 8" c="-1"/></image>
</Clip>)";

// The fixture writes a 16 x 16 opaque red PNG and a resources file that names it image "red" in
// group "g". It then builds the texture manager's information, so the clip's picture with
// i_id="red" has a texture to draw.
class RenderBorderedClipTest : public qz::testing::RendererFixture {
protected:
    void SetUp() override
    {
        qz::testing::RendererFixture::SetUp();
        qz::fixtures::WriteBytes("img/red.png", qz::fixtures::MakePng(std::vector<uint32_t>(16 * 16, 0xFFFF0000u), 16, 16));
        folder.Write("properties/resources.xml", "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/red.png\"/>"
                                                 "</surfaces><group id=\"g\"><image id=\"red\" path=\"img/red.png\"/>"
                                                 "</group></r>");
        // The texture manager keeps reading the descriptions: they live as long as the process.
        static auto* dump = new qz::core::CTexturesBindump();
        // Load runs in every SetUp on the one static object, after this test's folder has written
        // the resources file.
        ASSERT_TRUE(dump->Load());
        qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
    }
    cliptest::ScratchFolder folder{"qz_bordered_clip"};
    cliptest::Clock clock;
};

// The bands show a 400 x 300 device. Inside at (100, 50): a full-width top band 50 high, a left
// band 100 wide and a right band from x 200, both 50 high, and a bottom band of 200 from y 100. At
// (0, 0) only the right and bottom bands remain. At y -60 the clip covers rows -60 to -10, wholly
// off the area, so there are no bands.
TEST_F(RenderBorderedClipTest, BandsAroundTheClipThenTheClipAndOnlyTheTopBandWhenItIsOffTheArea)
{
    cliptest::LoadStore(kFramedClip); // w = 100, h = 50
    CClip clip;
    ASSERT_TRUE(clip.Load("framed"));
    clip.Update();
    const qz::graphics::Color dim(128, 0, 0, 0);
    const struct {
        const char* what;
        float x, y;
        std::vector<Rect<float>> bands; // as the device gets them: kept inside the window
        bool drawn;
    } cases[] = {
        {"inside", 100, 50, {{0, 0, 400, 50}, {0, 50, 100, 50}, {200, 50, 200, 50}, {0, 100, 400, 200}}, true},
        {"off the right edge", 450, 50, {{0, 0, 400, 50}}, false},
        {"above the area", 100, -60, {}, false},
        {"top-left corner", 0, 0, {{100, 0, 300, 50}, {0, 50, 400, 250}}, true},
    };
    // Each edge may be off by half a pixel, since the device may round the corners it is given.
    auto near = [](const Rect<float>& a, const Rect<float>& b) {
        return std::abs(a.x - b.x) <= 0.5f && std::abs(a.y - b.y) <= 0.5f && std::abs(a.width - b.width) <= 0.5f &&
               std::abs(a.height - b.height) <= 0.5f;
    };
    for (const auto& c : cases) {
        game::RenderBorderedClip(renderer.get(), &clip, c.x, c.y, dim);
        const std::vector<Rect<float>> got = FilledRects();
        // The ASSERT stops the loop below from indexing past the end of the recorded rects.
        ASSERT_GE(got.size(), c.bands.size()) << c.what;
        for (size_t i = 0; i < c.bands.size(); ++i)
            EXPECT_TRUE(near(got[i], c.bands[i])) << c.what << " band " << i;
        // The picture's centre, (50.5, 25.5) of the clip, lands on (x + 50, y + 25); the clip's
        // own clipping may hand it over in more than two triangles.
        EXPECT_EQ(got.size() > c.bands.size(), c.drawn) << c.what;
        for (size_t i = c.bands.size(); i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], Rect<float>(c.x + 41.5f, c.y + 16.5f, 16, 16))) << c.what << " picture";
    }
    // With a null clip and then a null renderer, the calls only have to return without crashing.
    game::RenderBorderedClip(renderer.get(), nullptr, 0, 0, dim);
    game::RenderBorderedClip(nullptr, &clip, 0, 0, dim);
}

// The font has the three glyphs A, B and C, advance 10, ink 8 and space 10. Its properties are
// turned into the pixel buffer `image`, which the font points at. `image` is declared before
// `font`, so it is destroyed after it.
class CalcTextDrawRectTest : public qz::testing::RendererFixture {
protected:
    void SetUp() override
    {
        qz::testing::RendererFixture::SetUp();
        qz::fixtures::FontSpec spec;
        spec.chars = u"ABC";
        spec.advance = 10;
        spec.ink = 8;
        spec.space = 10;
        const qz::fixtures::FontFiles files = qz::fixtures::MakeBitmapFont(spec);
        qz::graphics::BuildFontImage(files.properties.data(), files.properties.size(), int(files.width),
                                     int(files.height), image);
        font.SetImage(image.data());
    }
    qz::testing::LogCapture log;
    std::vector<uint8_t> image;
    qz::graphics::CFont font;
};

TEST_F(CalcTextDrawRectTest, HeightReachesTheBottomOfTheLastCharacter)
{
    // Pixel height 12, lines 14 apart: the third line's characters end 2 * 14 + 12 below the top.
    const struct {
        const char16_t* text;
        float height;
    } cases[] = {{u"A\nB\nC", 40}, {u"ABC", 12}, {u"", 0}};
    for (const auto& c : cases) {
        Rect<float> rect(100.7f, 50.9f, 200.f, 10.f);
        game::CalcTextDrawRect(renderer.get(), &font, c.text, rect, 0, 0);
        EXPECT_EQ(rect, Rect<float>(100.7f, 50.9f, 200.f, c.height));
    }
    Rect<float> rect(1, 2, 3, 4);
    // A null text differs from "": it leaves the whole rectangle as it was, while "" sets the
    // height to 0.
    game::CalcTextDrawRect(renderer.get(), &font, nullptr, rect, 0, 0);
    EXPECT_EQ(rect, Rect<float>(1, 2, 3, 4)) << "no text: the rectangle stays";
}

} // namespace
