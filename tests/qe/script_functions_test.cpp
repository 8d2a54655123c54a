// The quest engine's script functions on clips, names and tree-node handles, and the Lua thread
// manager's hold on its host and timer group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../graphics/device_test_helpers.h"
#include "../gui/fake_shell.h"
#include "app/application.h"
#include "core/time_manager.h"
#include "graphics/renderer.h"
#include "lua/lua.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_test_support.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/image_object.h"
#include "misc/anim/text_object.h"
#include "misc/string_format.h"
#include "qe/area.h"
#include "qe/area_point.h"
#include "qe/image_object.h"
#include "qe/lua_thread_manager.h"
#include "qe/scene_group.h"
#include "qe/script_functions.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using qz::misc::anim::CClip;

const char* kClips = R"(<?xml version="1.0"?><Clips>
<Clip id="inner" w="10" h="10"><image id="dot" vis="true"/></Clip>
<Clip id="loops" w="10" h="10">
  <image id="a" vis="true" at="1"><kp t="0"/><kp t="3000"/></image>
  <image id="b" vis="true" at="2"><kp t="0"/><kp t="4000"/></image>
</Clip>
<Clip id="fx" w="100" h="100">
  <image id="a" vis="true" at="1"><kp t="0"/><kp t="3000"/></image>
  <image id="b" vis="true" at="0"><kp t="0"/><kp t="1500"/></image>
  <image id="c" vis="false" at="0"><kp t="0"/><kp t="9000"/></image>
  <text id="label" vis="true" tx="x"/>
  <image id="label" vis="true"/>
  <clip id="child" vis="true" clip_id="inner"/>
</Clip></Clips>)";

class ClipFunctions : public ::testing::Test {
protected:
    // Before each test the clip store is filled from the XML above, and both clips are loaded from
    // it by id.
    void SetUp() override
    {
        cliptest::LoadStore(kClips);
        ASSERT_TRUE(fx.Load("fx"));
        ASSERT_TRUE(loops.Load("loops"));
    }
    // Declared before the clips, so they are built first and destroyed after the clips.
    cliptest::ScratchFolder folder{"qz_qe_script_functions"};
    cliptest::Clock clock;
    CClip fx, loops;
};

TEST_F(ClipFunctions, ClipTimeIsTheLongestVisibleOneShot)
{
    // Only b counts: a runs 3000 but is not a one-shot like b, and c runs 9000 but is not visible.
    EXPECT_FLOAT_EQ(GetClipTime(&fx), 1500.f);
    // loops has no visible one-shot image and gives -1.
    EXPECT_FLOAT_EQ(GetClipTime(&loops), -1.f);
    // A null clip gives 0.
    EXPECT_FLOAT_EQ(GetClipTime(nullptr), 0.f);
}

TEST_F(ClipFunctions, ObjectsByIdAndKind)
{
    ASSERT_NE(Clip_GetObjectById(&fx, "b"), nullptr);
    EXPECT_EQ(Clip_GetObjectById(&fx, "b")->GetId(), qz::StringA88("b"));
    EXPECT_EQ(Clip_GetObjectById(&fx, "none"), nullptr);
    EXPECT_EQ(Clip_GetObjectById(nullptr, "b"), nullptr);

    // label names both a text and an image, and the image is replaced. child is a clip, so
    // replacing it fails.
    EXPECT_TRUE(ReplaceImageInClip(fx, ObjectId("label"), ObjectId("picture")));
    EXPECT_FALSE(ReplaceImageInClip(fx, ObjectId("child"), ObjectId("picture"))) << "not an image";
    EXPECT_TRUE(ReplaceTextInClip(fx, ObjectId("label"), "7"));
    // a is an image, so the text replacement fails.
    EXPECT_FALSE(ReplaceTextInClip(fx, ObjectId("a"), "7"));
    // Every text in fx must now have the new string id.
    for (auto* o : fx.GetObjects())
        if (auto* t = dynamic_cast<qz::misc::anim::CTextObject*>(o)) {
            EXPECT_EQ(t->GetStringId(), "7");
        }

    CClip* child = FindChildClipById(fx, ObjectId("child"));
    ASSERT_NE(child, nullptr);
    // The child clip holds inner's single dot image.
    EXPECT_EQ(child->GetObjects().size(), 1u);
    EXPECT_EQ(FindChildClipById(fx, ObjectId("a")), nullptr);
}

// Every object of the clip spans (lo, hi) around the clip's position.
void ExpectFitted(CClip& clip, Vector<float> centre, Vector<float> lo, Vector<float> hi)
{
    EXPECT_EQ(clip.GetPos(), centre);
    for (auto* o : clip.GetObjects()) {
        // The bounds are the minimum and maximum over the polygon's four corners, so a rotated
        // object would give wider bounds.
        const qz::misc::Poly<4> poly = o->GetPoly();
        Vector<float> a = poly.Points[0], b = poly.Points[0];
        for (int i = 1; i < 4; ++i) {
            a = Vector<float>(std::min(a.x, poly.Points[i].x), std::min(a.y, poly.Points[i].y));
            b = Vector<float>(std::max(b.x, poly.Points[i].x), std::max(b.y, poly.Points[i].y));
        }
        EXPECT_EQ(a, lo) << o->GetId().c_str();
        EXPECT_EQ(b, hi) << o->GetId().c_str();
    }
}

TEST_F(ClipFunctions, EffectsFitOverAreasGroupsAndObjects)
{
    boost::intrusive_ptr<CArea> area(new CArea);
    CAreaPoint* after = nullptr;
    for (Vector<float> p : {Vector<float>(100, 50), Vector<float>(300, 50), Vector<float>(300, 150)}) {
        CAreaPointPtr point(new CAreaPoint(p));
        area->InsertPoint(point, after);
        after = point.get();
    }
    // The points (100,50), (300,50) and (300,150) span 200 by 100. The clip is centred at
    // (200,100) and each object spans 100 by 50 either way.
    InitLeaveAreaEffectS15(fx, *area);
    ExpectFitted(fx, {200, 100}, {-100, -50}, {100, 50});
    // The key point at time 0 starts from the new shape.
    auto* b = Clip_GetObjectById(&fx, "b");
    ASSERT_NE(b->FindKeyPoint(0), nullptr);
    // After fitting, b's key point at time 0 has the same corner as its polygon.
    EXPECT_EQ(b->FindKeyPoint(0)->py.Points[2], b->GetPoly().Points[2]);

    // An empty area gives a span of 5000 either way, centred on the given point.
    InitObjectEffectS14(fx, CArea(), {10, 20});
    ExpectFitted(fx, {10, 20}, {-5000, -5000}, {5000, 5000});

    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetPos({50, 60});
    image->SetSize({20, 10});
    // The clip lands at the image position plus the given (1,1), and each object spans half of the
    // 20 by 10 size either way.
    InitObjectEffectS14(fx, *image, {1, 1});
    ExpectFitted(fx, {51, 61}, {-10, -5}, {10, 5});

    // A group is fitted over its first visible state, else over its first state; without states
    // the clip stays as it is.
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    boost::intrusive_ptr<CImageObject> hidden(new CImageObject), shown(new CImageObject);
    hidden->SetPos({0, 0});
    hidden->SetSize({8, 8});
    hidden->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    shown->SetPos({400, 300});
    shown->SetSize({40, 30});
    group->InsertChild(hidden, nullptr);
    // shown goes after hidden, so hidden is the group's first state.
    group->InsertChild(shown, hidden.get());
    InitObjectEffectS14(fx, *group, {0, 0});
    // Fitted over shown, the first visible state.
    ExpectFitted(fx, {400, 300}, {-20, -15}, {20, 15});
    shown->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    InitObjectEffectS14(fx, *group, {0, 0});
    // With both states hidden the fit falls back to the first one, at the origin with size 8.
    ExpectFitted(fx, {0, 0}, {-4, -4}, {4, 4});
    InitObjectEffectS14(fx, CSceneGroup(), {7, 7});
    // The empty group leaves fx as the previous call fitted it.
    ExpectFitted(fx, {0, 0}, {-4, -4}, {4, 4});
}

TEST(ScriptTexts, ProfileNamesDollarsAndFormats)
{
    const struct {
        std::u16string in, out;
    } names[] = {{u"  Ann$  ", u"AnnS"}, {u"   ", u""}, {u"", u""}, {u"a b", u"a b"}, {u" \tx\t ", u"\tx\t"}};
    for (const auto& c : names)
        EXPECT_EQ(PrepareProfileName(c.in), c.out);
    EXPECT_EQ(ReplaceDollarByS(u"$$"), u"SS");
}

TEST(TreeNodeHandles, RoundTripAndStaleHandles)
{
    EXPECT_EQ(TreeNodeToInt(nullptr), 0);
    EXPECT_EQ(IntToIntTreeNode(0), nullptr);
    // A number that was never handed out also gives null.
    EXPECT_EQ(IntToIntTreeNode(123456789), nullptr);
    boost::intrusive_ptr<CSceneGroup> a(new CSceneGroup), b(new CSceneGroup);
    const int ha = TreeNodeToInt(a.get()), hb = TreeNodeToInt(b.get());
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(TreeNodeToInt(a.get()), ha) << "one handle per node";
    EXPECT_EQ(IntToIntTreeNode(ha), a.get());
    // A copy-constructed group is a new node and gets its own handle.
    boost::intrusive_ptr<CSceneGroup> copy(new CSceneGroup(*a));
    EXPECT_NE(TreeNodeToInt(copy.get()), ha) << "a copy is another node";
    a.reset();
    // Once a is destroyed its handle no longer resolves, while b's still does.
    EXPECT_EQ(IntToIntTreeNode(ha), nullptr);
    EXPECT_EQ(IntToIntTreeNode(hb), b.get());
}

TEST(TreeSelectionSync, SubtreesAndGroups)
{
    using Item = qz::gui::CTreeWidget::CNode;
    boost::intrusive_ptr<qz::gui::CTreeWidget> tree(new qz::gui::CTreeWidget);
    boost::intrusive_ptr<CSceneGroup> g1(new CSceneGroup), g2(new CSceneGroup);
    boost::intrusive_ptr<CImageObject> o1(new CImageObject), o2(new CImageObject), o4(new CImageObject);
    // Each tree item stores its object's handle as user data, and a null object gives handle 0.
    auto add = [&](Item* parent, CTreeNode* object, bool group) {
        Item* item = tree->AddNode(qz::graphics::CImage(), u"", parent, 0, TreeNodeToInt(object));
        if (group)
            item->RaiseFlag(Item::FlagGroup);
        return item;
    };
    Item* n1 = add(nullptr, g1.get(), true);
    Item* m1 = add(n1, o1.get(), false);
    Item* n2 = add(n1, g2.get(), true);
    Item* m2 = add(n2, o2.get(), false);
    Item* plain = add(nullptr, nullptr, true); // no object, still walked through
    Item* m4 = add(plain, o4.get(), false);
    Item* stale = add(nullptr, nullptr, false);
    {
        // gone is destroyed at the end of this block, so stale keeps a handle that no longer
        // resolves.
        boost::intrusive_ptr<CImageObject> gone(new CImageObject);
        stale->SetUserData(TreeNodeToInt(gone.get()));
    }
    m1->RaiseFlag(Item::FlagSelected);
    m4->RaiseFlag(Item::FlagSelected);
    stale->RaiseFlag(Item::FlagSelected);
    // g2 starts selected so the test can show that the tree's state overrides it.
    g2->SetSelected(true);

    // With false, selection flows from the items to their objects. Items without the selected flag
    // deselect their objects, and the walk goes on below them.
    SincSelection(tree->GetRoot(), false);
    EXPECT_TRUE(o1->IsSelected());
    EXPECT_TRUE(o4->IsSelected()) << "below a node without an object";
    EXPECT_FALSE(g1->IsSelected());
    EXPECT_FALSE(g2->IsSelected()) << "a node without flag 1 deselects its object";
    EXPECT_FALSE(o2->IsSelected());

    o1->SetSelected(false);
    o2->SetSelected(true);
    // With true, selection flows back from the objects to the items.
    SincSelection(tree->GetRoot(), true);
    EXPECT_FALSE(m1->ReadFlag(Item::FlagSelected));
    EXPECT_TRUE(m2->ReadFlag(Item::FlagSelected));
    EXPECT_TRUE(m4->ReadFlag(Item::FlagSelected));
    EXPECT_TRUE(stale->ReadFlag(Item::FlagSelected)) << "a stale handle is skipped";

    // Groups among the direct children only.
    n1->RaiseFlag(Item::FlagSelected);
    n2->RaiseFlag(Item::FlagSelected);
    m2->ClearFlag(Item::FlagSelected);
    SincGroupSelection(tree->GetRoot(), false);
    EXPECT_TRUE(g1->IsSelected());
    EXPECT_FALSE(g2->IsSelected()) << "one level only";
    EXPECT_TRUE(o2->IsSelected()) << "objects are left alone";
    // From n1 with true, n2 takes g2's unselected state, while m1 is not a group and stays as it
    // was.
    SincGroupSelection(n1, true);
    EXPECT_FALSE(n2->ReadFlag(Item::FlagSelected));
    EXPECT_FALSE(m1->ReadFlag(Item::FlagSelected));
    // A null root is accepted.
    SincSelection(nullptr, true);
}

TEST(LuaThreadManager, HoldsItsHostAndGroupOnlyWhileTheyLive)
{
    CLuaThreadManager manager;
    // With no timer group the elapsed time is 0.
    EXPECT_EQ(manager.GetElapsedTime(), 0.f);
    manager.ManageThreads(); // no host: nothing

    auto first = std::make_unique<qz::lua::CLua>("threads_first", false);
    auto second = std::make_unique<qz::lua::CLua>("threads_second", false);
    ASSERT_TRUE(first->Run(std::string("calls = 0; function ManageThreads() calls = calls + 1 end")));
    ASSERT_TRUE(second->Run(std::string("calls = 0; function ManageThreads() calls = calls + 1 end")));
    manager.SetLua(*first);
    // The second SetLua replaces the first host, so only the second's ManageThreads runs.
    manager.SetLua(*second);
    EXPECT_EQ(manager.GetLua(), second.get());
    manager.ManageThreads();
    manager.ManageThreads();
    // Two ManageThreads calls reached the second host and none reached the first.
    EXPECT_TRUE(second->Run(std::string("assert(calls == 2)")));
    EXPECT_TRUE(first->Run(std::string("assert(calls == 0)")));

    // The clock always returns 0, so only SetTime moves the group's time.
    qz::core::CTimeManager time([] { return 0.0; });
    qz::core::CGroupTimer* group = time.AttachGroupTimer("threads");
    group->SetTime(1500);
    manager.SetTimer(group);
    EXPECT_EQ(manager.GetElapsedTime(), 1500.f);
    manager.Clear();
    EXPECT_EQ(manager.GetLua(), nullptr);
    EXPECT_EQ(manager.GetElapsedTime(), 1500.f) << "Clear leaves the group";
    time.RemoveGroupTimer(group);
    EXPECT_EQ(manager.GetElapsedTime(), 0.f) << "a removed group counts as none";

    // A host destroyed behind the manager's back is never called.
    manager.SetLua(*second);
    second.reset();
    // The destroyed host is no longer reported.
    EXPECT_EQ(manager.GetLua(), nullptr);
    manager.ManageThreads();
}

TEST(ChangeCursorPos, MapsDesignPointsIntoTheDrawnAreaAndWarps)
{
    qz::testing::WorkFolder folder("qz_change_cursor_");
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    qz::testing::FakeShell shell; // client (0, 0) is screen (100, 50)
    std::vector<std::string> expected;
    {
        qz::core::CApplication app;
        ChangeCursorPos(10, 10); // no shell yet: nothing
        app.SetSystemIntegration(&shell);
        qz::graphics::CRenderer& renderer = *app.GetRenderer();
        // A design size of 512 by 384 shown in a 1024 by 768 window.
        renderer.SetSourceResolution(512, 384);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
        const qz::misc::Rect<float> active = renderer.GetActiveRect();
        for (Vector<int> p : {Vector<int>(256, 192), Vector<int>(-3, 1000)}) {
            ChangeCursorPos(p.x, p.y);
            // Each design point is scaled by the active rectangle over the design size, moved by
            // its origin, then by the client's screen offset (100,50). (-3,1000) lies outside the
            // design size and is mapped by the same formula.
            expected.push_back("cursor at " + std::to_string(int(float(p.x) * active.width / 512.f + active.x) + 100) +
                               "," + std::to_string(int(float(p.y) * active.height / 384.f + active.y) + 50));
        }
        // No design size: there is no mapping, and nothing moves.
        renderer.SetSourceResolution(0, 0);
        // The design size must read back as zero before the next call, which then has no mapping.
        ASSERT_EQ(renderer.GetSourceResolution(), Vector<int>(0, 0));
        ChangeCursorPos(256, 192);
        app.SetSystemIntegration(nullptr);
    }
    // The device is released after the application is gone.
    qz::graphics::CDirect3D::Instance()->Release(false);
    std::vector<std::string> seen;
    // Only cursor calls are compared, because the shell also records other calls.
    for (const std::string& c : shell.calls)
        if (c.rfind("cursor at", 0) == 0)
            seen.push_back(c);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(expected.front(), "cursor at 612,434") << "the middle of the design lands in the middle";
}

} // namespace
