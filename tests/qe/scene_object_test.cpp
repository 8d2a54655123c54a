/*
 * Tests scene objects: how transparency reaches the drawn colour, flags, full ids, hit tests, and
 * saving and loading. For a plain rectangle the hit test checks the bounds alone. For an image it
 * turns the point back by the angle and looks up the texel's alpha, or an attached mask if there
 * is one. For a clip with use alpha it walks nested clip views, down to a fixed depth. The
 * textures come from the quest fixture, where "hole" is 4 by 2 texels. Tests that load clips into
 * the loader singleton release it at the end, so later tests don't see those clips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertex.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/clips_loader.h"
#include "misc/xml_writer.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "quest_fixture.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

// A 4 by 2 texture shown at 40 by 20 and centred at (100, 100) spans x 80 to 120 and y 90 to 110.
// Its texel is ((x − 80) / 10, (y − 90) / 10), so (115, 95) falls on texel (3, 0).
boost::intrusive_ptr<CImageObject> HoleImage(float angle)
{
    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetTextureId(ObjectId("hole"));
    image->SetPos(Vector<float>(100, 100));
    image->SetSize(Vector<float>(40, 20)); // ten units a texel
    image->SetAngle(angle);
    return image;
}

// The inner scope closes the "objects" element, writing its end tag, before the text is taken.
std::string SaveText(CBaseSceneObject& object, bool stateOnly)
{
    qz::misc::CXmlWriter writer;
    {
        qz::misc::CXmlElement root(writer, "objects");
        object.Save(root, stateOnly);
    }
    return writer.GetText();
}

// First in the file, so the hit tests below run after a renderer has come and gone: its
// destruction releases the device, and the textures must load again on the next one.
TEST(SceneObject, DrawGameScalesTheColourAlphaByTheTransparency)
{
    // Loads the fixture textures on the recording device whose calls this test reads.
    qetest::UseQuestTextures();
    auto* device = static_cast<qz::device::CRecordingDevice*>(qz::graphics::CDirect3D::Instance()->GetDevice());
    ASSERT_NE(device, nullptr);
    qz::graphics::CRenderer renderer;
    renderer.InitWindow(false, true, 200, 200);
    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetTextureId(ObjectId("hole"));
    image->SetPos(Vector<float>(100, 100));
    image->SetSize(Vector<float>(40, 20));
    ASSERT_NE(image->GetTexture(), nullptr);
    ASSERT_NE(image->GetTexture()->GetSurface(), nullptr);
    // 0.5 × 255 truncates to 127. -1 means no transparency and keeps alpha at 255.
    for (auto [transparency, alpha] : {std::pair{0.5f, 127u}, std::pair{-1.0f, 255u}, std::pair{0.0f, 0u}}) {
        image->SetTransparency(transparency);
        ASSERT_TRUE(renderer.BeginScene());
        // Clearing after BeginScene leaves only the calls this one draw makes.
        device->ClearCalls();
        image->DrawGame(&renderer);
        renderer.Flush();
        size_t vertices = 0;
        for (const auto* call : device->CallsOf(qz::device::Call::DrawPrimitiveUP)) {
            const auto* v = reinterpret_cast<const qz::graphics::Vertex*>(call->Data.data());
            for (size_t i = 0; i < call->Data.size() / sizeof(qz::graphics::Vertex); ++i, ++vertices)
                EXPECT_EQ(v[i].diffuse, (alpha << 24) | 0xFFFFFFu) << "transparency " << transparency;
        }
        // Fully transparent: the renderer drops the quad altogether.
        EXPECT_EQ(vertices > 0, alpha > 0) << "transparency " << transparency;
        renderer.EndScene();
    }
}

TEST(SceneObject, FreshObjectsAndTheFlagOperationsOnSeveralBits)
{
    CImageObject image;
    // A fresh object has transparency -1, white colour and no flags.
    EXPECT_EQ(image.GetTransparency(), -1.0f);
    EXPECT_EQ(image.GetColor(), qz::graphics::Color(255, 255, 255, 255));
    EXPECT_EQ(image.GetObjectFlags(), 0);
    EXPECT_EQ(image.GetType(), Obj::ObjectType);
    EXPECT_EQ(CSceneGroup().GetType(), Obj::GroupType);

    image.RaiseObjectFlag(Obj::ObjectFlagHidden);
    // RaiseObjectFlag does nothing when any given bit is already set, so Disable stays clear.
    image.RaiseObjectFlag(Obj::ObjectFlagHidden | Obj::ObjectFlagDisable);
    EXPECT_EQ(image.GetObjectFlags(), Obj::ObjectFlagHidden) << "one bit already set: raising both does nothing";
    image.ClearObjectFlag(Obj::ObjectFlagRemoved);
    EXPECT_EQ(image.GetObjectFlags(), Obj::ObjectFlagHidden);
    image.SetObjectFlags(Obj::ObjectFlagHidden | Obj::ObjectFlagDisable);
    // Clearing works when at least one given bit is set, and then it clears them all, including a
    // bit already clear.
    image.ClearObjectFlag(Obj::ObjectFlagHidden | Obj::ObjectFlagRemoved);
    EXPECT_EQ(image.GetObjectFlags(), Obj::ObjectFlagDisable) << "one bit set: clearing clears every given bit";

    image.SetSelected(true);
    EXPECT_TRUE(image.IsSelected());
    // RaiseFlag keeps the same rule: FlagSelected is already set, so FlagInvisible is not added.
    image.RaiseFlag(Obj::FlagSelected | Obj::FlagInvisible);
    EXPECT_EQ(image.GetFlags(), Obj::FlagSelected);
    image.SetSelected(false);
    EXPECT_EQ(image.GetFlags(), 0);

    // The slot at ScriptCount holds the user data, and slot -1 reads back empty.
    image.SetLuaScript("click()", Obj::ScriptMouseClick);
    image.SetLuaScript("data", Obj::ScriptCount);
    image.SetLuaScript("lost", 5);
    EXPECT_EQ(image.GetUserData(), "data");
    EXPECT_EQ(image.GetLuaScript(Obj::ScriptCount), "data");
    EXPECT_EQ(image.GetLuaScript(-1), "");
    EXPECT_TRUE(image.HasScript());
}

TEST(SceneObject, FullIdsAreTextsOfTheirOwn)
{
    CScenePtr hall(new CScene);
    hall->SetId(ObjectId("hall"));
    boost::intrusive_ptr<CImageObject> door(new CImageObject), lamp(new CImageObject);
    door->SetId(ObjectId("door"));
    lamp->SetId(ObjectId("lamp"));
    EXPECT_EQ(door->GetFullId(), "door");
    hall->InsertObject(door, nullptr);
    hall->InsertObject(lamp, nullptr);
    // Both ids are kept at once, so the second call must leave the first one's text as it was.
    std::string a = door->GetFullId(), b = lamp->GetFullId();
    EXPECT_EQ(a, "hall/door");
    EXPECT_EQ(b, "hall/lamp");
}

TEST(SceneObject, RectangleHitsMissOnTheEdge)
{
    CClipObject clip; // without use alpha: the rectangle alone
    // Centred at (50, 50) with size 20 by 10, the clip spans x 40 to 60 and y 45 to 55. Points on
    // the right edge (x = 60) and the top edge (y = 45) miss, while (59.5, 54.5) hits.
    clip.SetPos(Vector<float>(50, 50));
    clip.SetSize(Vector<float>(20, 10));
    EXPECT_TRUE(clip.IsContains(Vector<float>(50, 50)));
    EXPECT_TRUE(clip.IsContains(Vector<float>(59.5f, 54.5f)));
    EXPECT_FALSE(clip.IsContains(Vector<float>(60, 50))) << "right edge";
    EXPECT_FALSE(clip.IsContains(Vector<float>(50, 45))) << "top edge";
    EXPECT_FALSE(clip.IsContains(Vector<float>(40, 55))) << "corner";
    // Use alpha with no clip loaded: the size stays (0, 0), so nothing is hit.
    clip.UseAlpha(true);
    EXPECT_FALSE(clip.IsContains(Vector<float>(50, 50))) << "an empty clip (size 0, 0) is never hit with use alpha";
}

TEST(SceneObject, ImageHitsFollowTheTexelUnderThePointTurnedBack)
{
    qetest::UseQuestTextures();
    struct Case {
        float angle;
        Vector<float> point;
        bool hit;
        const char* what;
    };
    // After a quarter turn, the point is turned back before the texel lookup. (105, 115) is offset
    // (5, 15) from the centre; turned back this gives (15, −5), the point (115, 95), which is
    // texel (3, 0). (135, 95) turns back to (95, 65), above the 90 to 110 band, so it misses.
    const float quarter = float(M_PI / 2);
    const Case cases[] = {
        {0, {115, 95}, false, "texel (3, 0), alpha 0"},
        {0, {105, 95}, true, "texel (2, 0), alpha 1"},
        {0, {85, 105}, true, "opaque texel (0, 1)"},
        {quarter, {105, 115}, false, "texel (3, 0) after a quarter turn"},
        {quarter, {105, 105}, true, "texel (2, 0) after a quarter turn"},
        {quarter, {95, 115}, true, "texel (3, 1) after a quarter turn"},
        {quarter, {135, 95}, false, "outside the turned rectangle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoleImage(c.angle)->IsContains(c.point), c.hit) << c.what;

    auto flat = HoleImage(0);
    // A height of 0 leaves no row of texels, so even the centre misses.
    flat->SetSize(Vector<float>(40, 0));
    EXPECT_FALSE(flat->IsContains(Vector<float>(100, 100))) << "no displayed height: no texel";
}

TEST(SceneObject, ClipsWithUseAlphaAreHitOnlyWhereTheirPicturesAre)
{
    qetest::UseQuestTextures();
    const std::string xml = R"(<?xml version="1.0"?>
<Clip id="scene" x="0" y="0" w="400" h="300">
  <image id="spot" i_id="hole" vis="true"><kp t="0" p="50 50" py="-8 -8 8 -8 8 8 -8 8" c="-1"/></image>
</Clip>)";
    qz::misc::anim::CClipsLoader::ClipMap map;
    // Parsed clips only reach the loader singleton through BuildImage. Release at the end takes
    // them out again.
    qz::misc::anim::CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "test");
    qz::misc::anim::CClipsLoader::Instance().BuildImage(map);
    CClipObject clip;
    clip.SetClipId(ObjectId("scene"));
    ASSERT_EQ(clip.GetSourceId(), ObjectId("scene"));
    clip.SetPos(Vector<float>(200, 150)); // the view maps one to one onto the scene
    clip.SetSize(Vector<float>(400, 300));
    clip.Update();
    struct Case {
        bool useAlpha;
        Vector<float> point;
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {false, {300, 250}, true, "without use alpha the rectangle alone"},
        {true, {300, 250}, false, "no picture there"},
        {true, {45, 55}, true, "an opaque texel of the picture"},
        {true, {55, 45}, false, "its transparent texel"},
    };
    for (const Case& c : cases) {
        clip.UseAlpha(c.useAlpha);
        EXPECT_EQ(clip.IsContains(c.point), c.hit) << c.what;
    }
    qz::misc::anim::CClipsLoader::Instance().Release();
}

// The hit test looks at most 16 clips deep (a clip and 15 nested views), as deep as the loader
// loads. The loader already stops a chain there, so the test grafts the rest of a chain onto its innermost view: the picture then lies 19
// views down, out of the hit test's reach from the top, yet within reach from a clip nearer to it.
TEST(SceneObject, ClipHitTestStopsAtSixteenNestedViews)
{
    qetest::UseQuestTextures();
    using qz::misc::anim::CClip;
    using qz::misc::anim::CClipViewObject;
    // Every view is a 20 by 20 square centred at (10, 10) inside a 20 by 20 clip, so each level
    // maps one to one. As a result, (5, 5) is the same spot at every depth.
    const char* view = R"(<kp t="0" p="10 10" py="-10 -10 10 -10 10 10 -10 10" c="-1"/>)";
    std::string xml = "<?xml version=\"1.0\"?><all>";
    // Clips c0 to c18 each hold one view of the next clip, and c19 holds the picture, which uses
    // texture "solid".
    for (int i = 0; i < 19; ++i)
        xml += "<Clip id=\"c" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"><clip id=\"v\" clip_id=\"c" +
               std::to_string(i + 1) + "\" vis=\"true\">" + view + "</clip></Clip>";
    xml += R"(<Clip id="c19" x="0" y="0" w="20" h="20"><image id="spot" i_id="solid" vis="true">)" + std::string(view) +
           "</image></Clip></all>";
    qz::misc::anim::CClipsLoader::ClipMap map;
    qz::misc::anim::CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "test");
    qz::misc::anim::CClipsLoader::Instance().BuildImage(map);

    CClip top;
    ASSERT_TRUE(top.Load("c0"));
    std::vector<CClip*> levels{&top}; // levels[i] shows clip "ci"
    // Follows the first object of each level down until a clip is empty. Seventeen entries means
    // the top clip plus 16 views.
    while (!levels.back()->GetObjects().empty())
        levels.push_back(&static_cast<CClipViewObject*>(levels.back()->GetObjects()[0])->GetClip());
    ASSERT_EQ(levels.size(), 17u) << "the loader stops the chain 16 views down";
    // levels[15]'s view shows the innermost clip the loader made. Pointing it at c16 loads a chain
    // of its own below it.
    auto* innermost = static_cast<CClipViewObject*>(levels[15]->GetObjects()[0]);
    ASSERT_TRUE(innermost->SetClip("c16"));
    // The view is put back at (10, 10), the centre every other view has, so the mapping stays one
    // to one.
    innermost->SetPosition(Vector<float>(10, 10));
    // Three more levels reach c19, so levels[i] again shows clip "ci" up to levels[19].
    for (int i = 0; i < 3; ++i)
        levels.push_back(&static_cast<CClipViewObject*>(levels.back()->GetObjects()[0])->GetClip());
    ASSERT_EQ(levels.back()->GetObjects()[0]->GetType(), std::string_view("image"));
    top.Update();

    const Vector<float> at(5, 5);
    EXPECT_TRUE(ClipHitTest(*levels[19], at)) << "the picture itself";
    // From levels[4] down to levels[19] there are 15 views, within reach. From levels[3] there are
    // 16, one too many.
    EXPECT_TRUE(ClipHitTest(*levels[4], at)) << "15 views above the picture: the 16th clip down";
    EXPECT_FALSE(ClipHitTest(*levels[3], at)) << "16 views above the picture: beyond the limit";
    EXPECT_FALSE(ClipHitTest(top, at)) << "19 views above the picture";
    qz::misc::anim::CClipsLoader::Instance().Release();
}

TEST(SceneObject, AlphaMasksDecideWhenTheyAreLoaded)
{
    qetest::UseQuestTextures();
    // The mask says the reverse of the picture at (3, 0) and (0, 1).
    std::vector<uint32_t> mask(8, qetest::kOpaque);
    // In a row 4 texels wide, index 4 is texel (0, 1), which the mask makes transparent.
    mask[4] = 0;
    qetest::AttachedMasks masks({{"hole", mask, 4, 2}});
    EXPECT_TRUE(HoleImage(0)->IsContains(Vector<float>(115, 95)));
    EXPECT_FALSE(HoleImage(0)->IsContains(Vector<float>(85, 105)));
    // The quarter turn maps (105, 115) back to texel (3, 0), as before, and the mask makes it
    // opaque.
    EXPECT_TRUE(HoleImage(float(M_PI / 2))->IsContains(Vector<float>(105, 115)));
}

TEST(SceneObject, AnUnknownTextureWarnsOnceAndSavesAnEmptyImageId)
{
    qetest::UseQuestTextures();
    qz::testing::LogCapture log;
    CImageObject image;
    image.SetTextureId(ObjectId("nowhere"));
    EXPECT_EQ(image.GetTexture(), nullptr);
    EXPECT_EQ(image.GetSourceSize(), Vector<float>(0, 0));
    std::string text = log.Text();
    size_t at = text.find("Error using texture tex_id=nowhere");
    ASSERT_NE(at, std::string::npos);
    // Searching again past the first warning finds no second one, although GetTexture and
    // GetSourceSize both ran.
    EXPECT_EQ(text.find("tex_id=nowhere", at + 30), std::string::npos);
    EXPECT_NE(SaveText(image, false).find("image_id=\"\" "), std::string::npos);
    EXPECT_FALSE(image.IsContains(Vector<float>(0, 0)));

    image.SetTextureId(ObjectId("hole"));
    // Once the texture is known, the source size is given in texels: 4 by 2.
    EXPECT_EQ(image.GetSourceSize(), Vector<float>(4, 2));
    EXPECT_NE(SaveText(image, false).find("image_id=\"hole\" "), std::string::npos);
}

TEST(SceneObject, StateOnlyFormWritesWhatPlayChanges)
{
    struct Case {
        int flags;
        const char* hint;
        const char* ud;
        qz::graphics::Color color;
        const char* want;
    };
    // half has alpha 128 on white, 0x80FFFFFF. Written as a signed 32-bit int this is −2130706433.
    const qz::graphics::Color white(255, 255, 255, 255), half(128, 255, 255, 255);
    // The offset is written only with ObjectFlagSavePos (32), and the colour only when it is not
    // white. FlagSelected, set on every case, is never written.
    const Case cases[] = {
        {0, "", "", white, "<object id=\"cup\" type=\"image\" />\n"},
        {Obj::ObjectFlagHidden, "Cup", "x", white,
         "<object object_flags=\"2\" id=\"cup\" hint=\"Cup\" ud=\"x\" type=\"image\" />\n"},
        {Obj::ObjectFlagSavePos, "", "", half,
         "<object object_flags=\"32\" id=\"cup\" offset=\"10.250 10\" type=\"image\" color=\"-2130706433\" />\n"},
    };
    for (const Case& c : cases) {
        CImageObject image;
        image.SetId(ObjectId("cup"));
        image.SetObjectFlags(c.flags);
        std::string hint(c.hint);
        // The hint is widened byte by byte into UTF-16, which the ASCII test texts allow.
        image.SetHint(std::u16string(hint.begin(), hint.end()));
        image.SetUserData(c.ud);
        image.SetColor(c.color);
        image.SetPos(Vector<float>(10.25f, 10));
        image.SetFlags(Obj::FlagSelected);
        EXPECT_EQ(SaveText(image, true), std::string("<objects >\n") + c.want + "</objects>\n");
    }
}

TEST(SceneObject, StateOnlyLoadKeepsTheUserDataAndZeroesMissingFlags)
{
    struct Case {
        const char* attributes;
        int flags;
        const char* ud;
        Vector<float> pos;
        qz::graphics::Color color;
    };
    const qz::graphics::Color white(255, 255, 255, 255);
    // A missing object_flags loads as 0 and clears the Removed flag set earlier, while a missing
    // ud keeps "old". The offset moves the object only with flag 32, and a missing colour loads as
    // white.
    const Case cases[] = {
        {"id=\"cup\"", 0, "old", {1, 2}, white},
        {"id=\"cup\" ud=\"new\" object_flags=\"2\" offset=\"5 6\"", 2, "new", {1, 2}, white},
        {"id=\"cup\" object_flags=\"32\" offset=\"5 6\" color=\"#128 255 255 255\"", 32, "old", {5, 6},
         qz::graphics::Color(128, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        qz::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString(std::string("<?xml version=\"1.0\"?><object type=\"image\" ") + c.attributes + "/>"));
        CImageObject image;
        image.SetObjectFlags(Obj::ObjectFlagRemoved);
        image.SetUserData("old");
        image.SetPos(Vector<float>(1, 2));
        image.SetColor(qz::graphics::Color(0, 1, 2, 3));
        image.Load(settings.GetChildRef("object"), true);
        EXPECT_EQ(image.GetObjectFlags(), c.flags) << c.attributes;
        EXPECT_EQ(image.GetUserData(), c.ud) << c.attributes;
        EXPECT_EQ(image.GetPos(), c.pos) << c.attributes;
        EXPECT_EQ(image.GetColor(), c.color) << c.attributes;
        // A state-only load sets no image, so the texture stays null.
        EXPECT_EQ(image.GetTexture(), nullptr);
    }
}

} // namespace
