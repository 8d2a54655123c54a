/*
 * Tests the scene container: the order of inserted objects, the flattened child list that replaces
 * each group by its states, drawing and updating under the hidden, removed and disable flags,
 * lookup by id, cloning, and loading from XML settings. Noted images append every Draw and Update
 * call to one global log, so each test clears the log just before the call it checks and then
 * compares the whole sequence. GroupScene builds the shared scene. The flattened list is rebuilt
 * only by UpdateTotalChildList, so a test that inserts more objects must call it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "qe/area.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

// Shared by every Noted object, so entries from earlier draws and updates in the same test stay
// until it is cleared.
std::string g_Log;

// An image that notes its drawing and updating.
class Noted : public CImageObject {
public:
    explicit Noted(const char* id) { SetId(ObjectId(id)); }
    // Each entry is the verb, the id and a semicolon, so a run reads like "draw back;draw o;".
    void Draw(qz::graphics::CRenderer*) const override { g_Log += "draw " + std::string(GetId().View()) + ";"; }
    void Update() override { g_Log += "update " + std::string(GetId().View()) + ";"; }
};

// With no anchor the object becomes the front of the object list: top is added last and listed
// first. With an anchor it goes right after that object, as "middle" after the group shows.
boost::intrusive_ptr<Noted> Add(CScene& scene, const char* id, CBaseSceneObject* after = nullptr)
{
    boost::intrusive_ptr<Noted> o(new Noted(id));
    scene.InsertObject(o, after);
    return o;
}

// Each id is followed by one space, so a list of a, b and c gives "a b c " with a trailing space,
// and an empty list gives an empty string.
template <class List>
std::string Ids(const List& list)
{
    std::string out;
    for (const auto& e : list) out += std::string(e->GetId().View()) + " ";
    return out;
}

// Scene "top, group(s1, s2), bottom" front to back.
struct GroupScene {
    CScenePtr scene{new CScene};
    boost::intrusive_ptr<Noted> top, bottom, s1, s2;
    boost::intrusive_ptr<CSceneGroup> group{new CSceneGroup};
    GroupScene()
    {
        bottom = Add(*scene, "bottom");
        group->SetId(ObjectId("group"));
        s1 = new Noted("s1");
        s2 = new Noted("s2");
        // s2 goes in first and s1 is then inserted at the front, so the group lists s1 before s2.
        group->InsertChild(s2, nullptr);
        group->InsertChild(s1, nullptr);
        s1->SetParentGroup(group.get());
        s2->SetParentGroup(group.get());
        // s2 starts hidden with no fade, which the draw and update tests depend on.
        s2->RaiseObjectFlag(Obj::ObjectFlagHidden);
        // Through the group its states also get this scene as their parent scene, as the first
        // test checks.
        scene->InsertObject(group, nullptr);
        top = Add(*scene, "top");
        // Insertions leave the flattened list stale until this rebuild.
        scene->UpdateTotalChildList();
    }
};

TEST(Scene, InsertAndTheFlattenedList)
{
    GroupScene g;
    // The object list keeps the group as one entry, while the child list puts its states in its
    // place in group order, hidden s2 included.
    EXPECT_EQ(Ids(g.scene->GetObjectList()), "top group bottom ");
    EXPECT_EQ(Ids(g.scene->GetChildList()), "top s1 s2 bottom ");
    EXPECT_EQ(g.s1->GetParentScene(), g.scene.get()) << "the group passes its scene on";
    Add(*g.scene, "middle", g.group.get());
    EXPECT_EQ(Ids(g.scene->GetObjectList()), "top group middle bottom ");
    // The count still lacks middle: top, s1, s2 and bottom make 4.
    EXPECT_EQ(g.scene->EnumChilds(), 4u) << "stale until rebuilt";
    g.scene->UpdateTotalChildList();
    EXPECT_EQ(g.scene->EnumChilds(), 5u);
}

TEST(Scene, DrawsBackToFrontSkippingHiddenUnlessFadingAndAlwaysRemoved)
{
    struct Case {
        int flags;
        float transparency;
        bool drawn;
    };
    // The two hidden rows differ only in transparency: at -1 the object is skipped and at 0.3 it
    // is drawn. A removed object is skipped either way, and the disable flag does not stop
    // drawing.
    const Case cases[] = {
        {0, -1, true},
        {Obj::ObjectFlagHidden, -1, false},
        {Obj::ObjectFlagHidden, 0.3f, true},
        {Obj::ObjectFlagRemoved, -1, false},
        {Obj::ObjectFlagRemoved, 0.3f, false},
        {Obj::ObjectFlagDisable, -1, true},
    };
    qz::graphics::CRenderer renderer;
    for (const Case& c : cases) {
        // A fresh scene for each case. back is inserted first, so o lies in front of it and is
        // drawn after it.
        CScene scene;
        Add(scene, "back");
        auto o = Add(scene, "o");
        o->SetObjectFlags(c.flags);
        o->SetTransparency(c.transparency);
        // Cleared after setup so that only this draw is logged.
        g_Log.clear();
        scene.DrawGame(&renderer);
        EXPECT_EQ(g_Log, c.drawn ? "draw back;draw o;" : "draw back;") << c.flags << " " << c.transparency;
    }

    // A group draws its visible and fading states, last first; a removed state still draws.
    GroupScene g;
    // Expected: bottom, then s1 for the group (s2 is hidden with no fade), then top.
    g.s1->RaiseObjectFlag(Obj::ObjectFlagRemoved);
    g_Log.clear();
    g.scene->DrawGame(&renderer);
    EXPECT_EQ(g_Log, "draw bottom;draw s1;draw top;");
    g.s2->SetTransparency(0.5f);
    // The fade alone would let s2 draw, but removing the group itself suppresses all of its
    // states.
    g.group->RaiseObjectFlag(Obj::ObjectFlagRemoved);
    g_Log.clear();
    g.scene->DrawGame(&renderer);
    EXPECT_EQ(g_Log, "draw bottom;draw top;") << "a removed group draws nothing";
}

TEST(Scene, UpdateGameSkipsRemovedObjectsAndUpdateDoesNot)
{
    GroupScene g;
    g.bottom->RaiseObjectFlag(Obj::ObjectFlagRemoved);
    g_Log.clear();
    // UpdateGame runs from back to front and skips the removed bottom. The group's states come s2
    // before s1, the reverse of the child list, and the hidden s2 is still updated.
    g.scene->UpdateGame();
    EXPECT_EQ(g_Log, "update s2;update s1;update top;");
    g_Log.clear();
    // Update uses the same order but ignores the removed flag.
    g.scene->Update();
    EXPECT_EQ(g_Log, "update bottom;update s2;update s1;update top;");
}

TEST(Scene, FindObjectByIdHonoursItsTwoFlags)
{
    GroupScene g;
    boost::intrusive_ptr<CArea> area(new CArea);
    area->SetId(ObjectId("bottom"));
    // This area shares bottom's id, which shows which list wins the lookup.
    g.scene->InsertArea(area, nullptr);
    g.bottom->RaiseObjectFlag(Obj::ObjectFlagRemoved);
    struct Case {
        const char* id;
        bool inGroups, includeRemoved;
        CBaseSceneObject* want;
    };
    // With removed objects allowed, the removed image is found before the area. Otherwise the
    // search falls through to the area. Without inGroups, s2 is not found even with removed
    // allowed. A top-level group is found by its own id.
    const Case cases[] = {
        {"bottom", false, true, g.bottom.get()},
        {"bottom", false, false, area.get()},
        {"s2", false, true, nullptr},
        {"s2", true, false, g.s2.get()},
        {"group", false, false, g.group.get()},
        {"nothing", true, true, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.scene->FindObjectById(ObjectId(c.id), c.inGroups, c.includeRemoved), c.want) << c.id;
    // s1 lives only inside the group, so it is not found here.
    EXPECT_EQ(g.scene->IsContentObject(ObjectId("s1")), nullptr);
    EXPECT_EQ(g.scene->IsContentArea(ObjectId("bottom")), area.get());
    g.scene->SetId(ObjectId("room"));
    // The full id is the scene id, a slash and the object id. With groups searched, s1 resolves.
    EXPECT_EQ(g.scene->FindObjectByFullId("room/s1", true, false), g.s1.get());
}

TEST(Scene, ClonesReLinkEveryObjectAndArea)
{
    GroupScene g;
    boost::intrusive_ptr<CArea> area(new CArea);
    g.scene->InsertArea(area, nullptr);
    g.scene->SetId(ObjectId("room"));
    // The clone must set the parent scene of every object, area and flattened child to itself, not
    // to the source.
    CScenePtr copy(g.scene->Clone());
    EXPECT_EQ(copy->GetId(), ObjectId("room"));
    // 4 counts top, s1, s2 and bottom, so the clone comes with a filled child list.
    EXPECT_EQ(copy->EnumChilds(), 4u);
    for (const auto& o : copy->GetObjectList()) EXPECT_EQ(o->GetParentScene(), copy.get());
    for (const auto& o : copy->GetAreaList()) EXPECT_EQ(o->GetParentScene(), copy.get());
    for (const auto& o : copy->GetChildList()) EXPECT_EQ(o->GetParentScene(), copy.get());
    // The first children differ by address, so the objects are copied rather than shared.
    EXPECT_NE(copy->GetChildList().front(), g.scene->GetChildList().front());
}

TEST(Scene, LoadSkipsUnknownElementsAndTypesAndAppends)
{
    qz::core::CSettings settings;
    // The document mixes elements the loader drops (a sprite, an untyped object, a thing element,
    // a video state, a note inside an area) with ones it keeps. It also has a zone that follows
    // the first area.
    ASSERT_TRUE(settings.LoadXmlString(
        "<?xml version=\"1.0\"?><scene id=\"room\" flags=\"2\" size=\"800 600\"><objects>"
        "<object id=\"a\" type=\"image\"/><object id=\"b\" type=\"sprite\"/><object id=\"c\"/>"
        "<thing id=\"d\" type=\"image\"/><group id=\"g\"><object id=\"g1\" type=\"clip\"/>"
        "<object id=\"g2\" type=\"video\"/></group></objects>"
        "<areas><area id=\"door\"><point offset=\"1 2\"/><point offset=\"3 4\"/><note offset=\"9 9\"/></area>"
        "<zone id=\"also\"/></areas></scene>"));
    CScene scene;
    // This object exists before Load and stays first, and the loaded objects follow it.
    boost::intrusive_ptr<Noted> kept = Add(scene, "kept");
    scene.Load(settings.GetChildRef("scene"), false);
    EXPECT_EQ(scene.GetId(), ObjectId("room"));
    // The flags attribute is stored as given, and here it equals FlagSceneInNewWindow.
    EXPECT_EQ(scene.GetFlags(), CScene::FlagSceneInNewWindow);
    EXPECT_EQ(scene.GetSize(), Vector<float>(800, 600));
    EXPECT_EQ(Ids(scene.GetObjectList()), "kept a g ");
    // Only g1 is left in the group, because the video state is dropped like the sprite, the
    // untyped object and the thing element.
    EXPECT_EQ(Ids(scene.GetChildList()), "kept a g1 ");
    EXPECT_EQ(Ids(scene.GetAreaList()), "door also ") << "any sibling after the first area is an area";
    auto& door = static_cast<CArea&>(*scene.GetAreaList().front());
    // The note inside the area is skipped, leaving its two point elements.
    EXPECT_EQ(door.EnumPoints(), 2u);
    for (const auto& o : scene.GetObjectList()) EXPECT_EQ(o->GetParentScene(), &scene);

    CScene bare;
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><scene id=\"x\"><objects/><areas/></scene>"));
    // The second document's scene is taken as the last child of the settings.
    bare.Load(settings.GetChildren().back().get(), false);
    EXPECT_EQ(bare.EnumAreas(), 0u);
    // A null node loads nothing, and the bare scene stays without objects.
    bare.Load(nullptr, false);
    EXPECT_EQ(bare.EnumObjects(), 0u);
}

} // namespace
