/*
 * Checks CWidget's child list and its routing without a manager. It covers where AddWidget places
 * a child by layer, and how SetLayer, RemoveWidget and RemoveAllWidgets take effect only at the
 * parent's Update. It also covers how mouse and key events travel through the hit-tested pass
 * (false) and the broadcast pass (true), and how gathered broadcast masks follow changes. Further
 * tests fix position rounding, draw offsets and colours, flag notifications, anchors, lookup by id
 * and id loading. ProbeWidget records its calls into a Journal of strings that the tests compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "graphics/renderer.h"
#include "gui/widget.h"
#include "gui_test_helpers.h"

namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetPtr;
using qz::testing::ProbeWidget;
using Journal = std::vector<std::string>;

// Siblings on this layer stay in front of every other layer, and AddWidget's LayerTop ignores
// them.
constexpr int kOnTop = CWidget::LayerAlwaysOnTop;

// Children are held through intrusive pointers, so the probe is wrapped at once. The layer and the
// broadcast mask go to ProbeWidget.
boost::intrusive_ptr<ProbeWidget> Probe(Journal* j, const char* id, int layer = 0, uint32_t mask = 0)
{
    return boost::intrusive_ptr<ProbeWidget>(new ProbeWidget(j, id, layer, mask));
}

// Joins the child ids in list order, which runs front to back: highest layer first, and among
// equal layers the later add first.
std::string Ids(const CBaseWidget& w)
{
    std::string out;
    for (auto it = w.GetWidgets(); !it.IsEnd(); it.Next())
        out += it.Get()->GetId().c_str();
    return out;
}

TEST(WidgetTree, AddWidgetPlacesByLayer)
{
    // The list runs front to back. A new child goes behind any always-on-top siblings and higher
    // layers, and in front of its equals. LayerTop takes the layer of the front sibling below
    // always-on-top, or 1 here when there is none. Among {on top, 3, 3, 1}, LayerTop becomes 3 at
    // index 1, 2 lands at index 3 before the 1, and 1 lands at index 3 in front of the old 1.
    struct Case {
        std::vector<int> siblings;
        int added;
        int expectedLayer;
        size_t expectedIndex;
    };
    const Case cases[] = {
        {{}, CWidget::LayerTop, 1, 0},
        {{kOnTop}, CWidget::LayerTop, 1, 1},
        {{kOnTop, 3, 3, 1}, CWidget::LayerTop, 3, 1},
        {{kOnTop, 3, 3, 1}, 2, 2, 3},
        {{kOnTop, 3, 3, 1}, 5, 5, 1},
        {{kOnTop, 3, 3, 1}, 7, 7, 1},
        {{kOnTop, 3, 3, 1}, 1, 1, 3},
    };
    for (const Case& c : cases) {
        WidgetPtr root(new CWidget("root", 1));
        for (int layer : c.siblings)
            root->AddWidget(new CWidget("s", layer));
        WidgetPtr added(new CWidget("new", c.added));
        root->AddWidget(added);
        root->AddWidget(added); // a second add changes nothing
        // A null add is ignored too, and the size check below counts each child once.
        root->AddWidget(nullptr);
        EXPECT_EQ(added->GetLayer(), c.expectedLayer);
        EXPECT_EQ(added->GetParentWidget(), root.get());
        ASSERT_EQ(root->GetWidgetList().size(), c.siblings.size() + 1);
        EXPECT_EQ(std::next(root->GetWidgetList().begin(), long(c.expectedIndex))->get(), added.get())
            << "layer " << c.added << " among " << c.siblings.size();
    }
}

TEST(WidgetTree, SetLayerResortsStablyAtTheParentsNextUpdate)
{
    WidgetPtr root(new CWidget("root", 1));
    // a gets layer 3 and the rest get 2.
    for (const char* id : {"a", "b", "c", "d"})
        root->AddWidget(new CWidget(id, id[0] == 'a' ? 3 : 2));
    // Equal layers: the later one goes in front.
    EXPECT_EQ(Ids(*root), "adcb");
    WidgetPtr c = root->GetWidget("c", false);
    // SetLayer only marks the order stale; the parent re-sorts it in its Update.
    c->SetLayer(5);
    EXPECT_EQ(Ids(*root), "adcb") << "the old place holds until the parent's update";
    root->Update();
    // c moves to the front with layer 5, and d and b keep their relative order.
    EXPECT_EQ(Ids(*root), "cadb");
    // d rises to a's layer but stays behind a: a re-sort keeps equal layers in their old order
    // rather than moving the changed one to the front.
    root->GetWidget("d", false)->SetLayer(3);
    root->Update();
    EXPECT_EQ(Ids(*root), "cadb") << "equal layers keep their order";

    // LayInFront copies a's layer 3 to b and puts b directly in front of a at the next update.
    root->GetWidget("b", false)->LayInFront(*root->GetWidget("a", false));
    root->Update();
    EXPECT_EQ(Ids(*root), "cbad");
    EXPECT_EQ(root->GetWidget("b", false)->GetLayer(), 3);

    WidgetPtr orphan(new CWidget("orphan", 1));
    orphan->LayInFront(*c); // no parent: nothing happens
    EXPECT_EQ(orphan->GetLayer(), 1);
}

TEST(WidgetTree, RemovedChildIsDrawnButTakesNoInputUntilTheParentsUpdate)
{
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    graphics::CRenderer renderer;
    renderer.InitWindow(false, true, 200, 200);
    Journal j;
    WidgetPtr root(new CWidget("root", 1));
    root->SetSize(100, 100);
    auto child = Probe(&j, "child");
    child->SetSize(50, 50);
    root->AddWidget(child);
    WidgetPtr stranger(new CWidget("x", 1));
    // RemoveWidget answers false for a widget that is not a child and for null.
    EXPECT_FALSE(root->RemoveWidget(stranger));
    EXPECT_FALSE(root->RemoveWidget(static_cast<CWidget*>(nullptr)));
    // The child is only marked: it stays in the list and keeps its parent until root's Update.
    EXPECT_TRUE(root->RemoveWidget(child));

    // (10, 10) lies inside the child's 50×50 area, yet the removed child is not offered the press;
    // the journal holds only its draw.
    EXPECT_FALSE(root->OnMouseDown({10, 10}, 0, 0, false));
    root->Draw(&renderer);
    EXPECT_EQ(j, Journal({"child:draw"}));
    EXPECT_EQ(child->GetParentWidget(), root.get());
    // Update erases the marked child and clears its parent pointer.
    root->Update();
    EXPECT_TRUE(root->GetWidgetList().empty());
    EXPECT_EQ(child->GetParentWidget(), nullptr);
    // Releases the singleton device taken at the start.
    graphics::CDirect3D::Instance()->Release(false);
}

TEST(WidgetTree, RoutingInBothPasses)
{
    Journal j;
    WidgetPtr root(new CWidget("root", 1));
    root->SetSize(100, 100);
    auto hidden = Probe(&j, "hidden", 5);
    auto disabled = Probe(&j, "disabled", 4, CWidget::BroadcastOnMouseDown);
    auto parent = Probe(&j, "parent", 3);
    auto inner = Probe(&j, "inner", 1, CWidget::BroadcastOnMouseDown);
    auto blocked = Probe(&j, "blocked", 2);
    auto blockedChild = Probe(&j, "blockedChild", 1, CWidget::BroadcastOnMouseDown);
    for (auto& w : {hidden, disabled, parent, blocked}) {
        w->SetSize(20, 20);
        root->AddWidget(w);
    }
    inner->SetSize(10, 10);
    parent->AddWidget(inner);
    blocked->AddWidget(blockedChild);
    hidden->AddFlags(CBaseWidget::FlagHidden);
    disabled->AddFlags(CBaseWidget::FlagDisabled);
    blocked->AddFlags(CBaseWidget::FlagDisabled);
    // Local points are rounded half away from zero: 12 gives 12 − 9.5 = 2.5 → 3, and 500 gives
    // 490.5 → 491.
    parent->SetOffset(9.5f, 9.5f);
    j.clear();

    // Pass 0: the hidden child in front takes the press; the disabled one never does.
    EXPECT_TRUE(root->OnMouseDown({12, 12}, 0, 0, false));
    // hidden covers (12, 12) and lies in front. Being hidden does not stop it from taking the
    // press, and the walk ends there.
    EXPECT_EQ(j, Journal({"hidden:down0@12,12"}));
    j.clear();
    // With takes false, hidden declines. The walk skips disabled and reaches parent, which offers
    // the same local point to inner at its own offset 0.
    hidden->takes = false;
    EXPECT_TRUE(root->OnMouseDown({12, 12}, 0, 0, false));
    EXPECT_EQ(j, Journal({"hidden:down0@12,12", "parent:down0@3,3", "inner:down0@3,3"}));

    // Pass 1: no hit test; "parent" lacks the bit, so only its descendant is called, and nothing
    // under a disabled widget is reached.
    j.clear();
    // (500, 500) hits nothing, yet the broadcast pass still reaches inner because inner asks for
    // mouse downs.
    EXPECT_TRUE(root->OnMouseDown({500, 500}, 0, 0, true));
    EXPECT_EQ(j, Journal({"inner:down1@491,491"}));
    // Root's gathered mask holds only the mouse-down bit, which comes from disabled, inner and
    // blockedChild.
    EXPECT_EQ(root->GetChildrenBroadcastMask(), uint32_t(CWidget::BroadcastOnMouseDown));

    // Keys go to every child that asks, with pass true, and the base answer is false.
    j.clear();
    // Widening inner's mask also widens parent's own mask, so parent is now called for keys as
    // well.
    inner->AddBroadcastMask(CWidget::BroadcastOnKeyDown);
    EXPECT_EQ(parent->GetBroadcastMask(), uint32_t(CWidget::BroadcastOnKeyDown));
    // Called with pass false, root still calls its children with pass true (key1), and the answer
    // is false.
    EXPECT_FALSE(root->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(j, Journal({"parent:key1", "inner:key1"}));
}

// The gathered mask is kept between events: every change below a widget must reach it.
TEST(WidgetTree, GatheredBroadcastMasksFollowEveryChangeBelow)
{
    const uint32_t move = CWidget::BroadcastOnMouseMove, key = CWidget::BroadcastOnKeyDown;
    // Plain widgets with no broadcast bits.
    WidgetPtr root(new CWidget()), a(new CWidget()), b(new CWidget());
    root->AddWidget(a);
    a->AddWidget(b);
    EXPECT_EQ(root->GetChildrenBroadcastMask(), 0u);
    WidgetPtr leaf(new CWidget(gui::WidgetId("leaf"), 0, move));
    // Adding updates the whole parent chain, so root sees move through a and b at once.
    b->AddWidget(leaf);
    EXPECT_EQ(root->GetChildrenBroadcastMask(), move) << "a child added deep down";
    // Widening leaf's mask also widens the own masks of b and a, as the value after leaf leaves
    // shows.
    leaf->AddBroadcastMask(key);
    EXPECT_EQ(root->GetChildrenBroadcastMask(), move | key) << "a mask widened";
    // Removal only marks leaf dead, and the gathered masks stay as they were until an Update
    // purges it.
    b->RemoveWidget(leaf);
    EXPECT_EQ(root->GetChildrenBroadcastMask(), move | key) << "a dead child still counts until it leaves";
    // After the purge, move has no source, but key remains in the widened own masks of a and b.
    root->Update();
    EXPECT_EQ(root->GetChildrenBroadcastMask(), key) << "AddBroadcastMask widened the parents' own masks";
    WidgetPtr other(new CWidget());
    WidgetPtr mover(new CWidget(gui::WidgetId("m"), 0, move));
    other->AddWidget(mover);
    EXPECT_EQ(other->GetChildrenBroadcastMask(), move);
    // Joining brings other's cached mask along, so root sees move again without a walk.
    b->AddWidget(other);
    EXPECT_EQ(root->GetChildrenBroadcastMask(), move | key) << "a subtree with its own cached mask joins";
    // Outside a walk, this empties a's list at once. Key remains because it is a's own mask, which
    // the gathered value includes.
    a->RemoveAllWidgets();
    EXPECT_EQ(root->GetChildrenBroadcastMask(), key);
    EXPECT_EQ(a->GetChildrenBroadcastMask(), key);
}

TEST(WidgetTree, PositionsRoundHalfAwayFromZeroAndDrawingTruncates)
{
    // AdaptPos subtracts the offset and rounds half away from zero: 10 − 9.5 = 0.5 → 1, 10 − 10.5
    // = −0.5 → −1, 10 − 9.6 = 0.4 → 0 and 0 − (−0.5) = 0.5 → 1. Results beyond int saturate: 0 −
    // (−3e9) gives INT_MAX and 0 − 3e9 gives INT_MIN.
    struct Case {
        float ox, oy;
        int px, py;
        int ex, ey;
    };
    const Case cases[] = {
        {9.5f, 9.5f, 10, 10, 1, 1},     {10.5f, 10.5f, 10, 10, -1, -1}, {9.6f, 10.f, 10, 10, 0, 0},
        {0.f, 0.f, -3, 4, -3, 4},       {-0.5f, 0.5f, 0, 0, 1, -1},
        {-3e9f, 3e9f, 0, 0, 2147483647, -2147483647 - 1}, // beyond int: held at the ends
    };
    for (const Case& c : cases) {
        WidgetPtr w(new CWidget("w", 1));
        w->SetOffset(c.ox, c.oy);
        const misc::Vector<int> p = w->AdaptPos({c.px, c.py});
        EXPECT_EQ(p.x, c.ex) << c.ox;
        EXPECT_EQ(p.y, c.ey) << c.oy;
    }
    WidgetPtr turned(new CWidget("t", 1));
    turned->SetOffset(10, 0);
    // A quarter turn about the offset (10, 0): parent point (10, 5) is local (5, 0), and
    // LocalToParentPos maps it back.
    turned->SetRotation(misc::MatrixRotation(3.14159265f / 2));
    EXPECT_EQ(turned->AdaptPos({10, 5}).x, 5);
    EXPECT_EQ(turned->AdaptPos({10, 5}).y, 0);
    EXPECT_EQ(turned->LocalToParentPos({5, 0}).x, 10);
    EXPECT_EQ(turned->LocalToParentPos({5, 0}).y, 5);
    // A widget flattened to a line covers no point of its parent.
    WidgetPtr flat(new CWidget("f", 1));
    flat->SetSize(20, 20);
    // Scale (0, 1) collapses x, so no parent point maps into the widget's area, not even its
    // origin.
    flat->SetRotation(misc::MatrixScale(0, 1));
    for (const misc::Vector<int> at : {misc::Vector<int>(0, 0), misc::Vector<int>(0, 5), misc::Vector<int>(3, 3)})
        EXPECT_FALSE(flat->HitTest(flat->AdaptPos(at))) << at.x << "," << at.y;

    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    graphics::CRenderer renderer;
    renderer.InitWindow(false, true, 200, 200);
    // Without FlagDrawFloatRect, the draw translation is the offset cut toward zero, 3.7 → 3 and
    // −2.7 → −2. With the flag it is exact.
    for (bool floatRect : {false, true}) {
        auto probe = Probe(nullptr, "p");
        probe->SetOffset(3.7f, -2.7f);
        if (floatRect)
            probe->AddFlags(CBaseWidget::FlagDrawFloatRect);
        misc::Vector<float> at;
        // Reads where the widget's local origin lands under the matrix set for its draw.
        probe->onDraw = [&](graphics::CRenderer* r) { at = misc::Vector<float>(0.f, 0.f) * r->GetMatrix(); };
        const misc::Vector<float> origin = misc::Vector<float>(0.f, 0.f) * renderer.GetMatrix();
        probe->Draw(&renderer);
        EXPECT_FLOAT_EQ(at.x - origin.x, floatRect ? 3.7f : 3.f);
        EXPECT_FLOAT_EQ(at.y - origin.y, floatRect ? -2.7f : -2.f);
        // Draw restores the renderer's matrix afterwards.
        EXPECT_FLOAT_EQ((misc::Vector<float>(0.f, 0.f) * renderer.GetMatrix()).x, origin.x);
    }

    // Colour: the renderer's colour times the widget's, channel by channel, clamped.
    const struct {
        // When one side is white, the other passes through unchanged. The out-of-range 300 and −4
        // of the third case come out as 255 and 0.
        graphics::Color current, widget, seen;
    } colours[] = {
        {graphics::Color(255, 255, 255, 255), graphics::Color(128, 255, 0, 51), graphics::Color(128, 255, 0, 51)},
        {graphics::Color(128, 100, 200, 255), graphics::Color(255, 255, 255, 255), graphics::Color(128, 100, 200, 255)},
        {graphics::Color(255, 300, -4, 255), graphics::Color(255, 255, 255, 255), graphics::Color(255, 255, 0, 255)},
    };
    for (const auto& c : colours) {
        auto probe = Probe(nullptr, "p");
        probe->SetColor(c.widget);
        graphics::Color seen;
        probe->onDraw = [&](graphics::CRenderer* r) { seen = r->GetColor(); };
        // PushState and PopState keep each case's colour from reaching the next case.
        renderer.PushState();
        renderer.SetColor(c.current);
        probe->Draw(&renderer);
        renderer.PopState();
        EXPECT_EQ(seen, c.seen) << std::hex << c.current.ToARGB() << " x " << c.widget.ToARGB();
    }
    graphics::CDirect3D::Instance()->Release(false);
}

TEST(WidgetTree, SetFlagsNotifiesBeforeStoring)
{
    Journal j;
    auto w = Probe(&j, "w");
    // Setting hidden and disabled reports each change before the flags are stored, so both entries
    // show the old flags, 0.
    w->SetFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    // Adding FlagClipDraw alone writes no entry.
    w->SetFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled | CBaseWidget::FlagClipDraw);
    // The removal's entry shows the set as it was before the removal, all three bits (7).
    w->RemFlags(CBaseWidget::FlagDisabled);
    EXPECT_EQ(j, Journal({"w:hidden=1 flags=0", "w:disabled=1 flags=0", "w:disabled=0 flags=7"}));
    EXPECT_EQ(w->GetFlags(), uint32_t(CBaseWidget::FlagHidden | CBaseWidget::FlagClipDraw));
}

TEST(WidgetTree, AnchorsFollowTheParentsResize)
{
    // The parent's width goes from oldWidth to 200. The child sits at x 10 with width 20, so its
    // right margin is 100 − 30 = 70. Right keeps that margin: x = 200 − 70 − 20 = 110. Left and
    // right together stretch: width = 200 − 10 − 70 = 120. Left keeps x and width. No horizontal
    // anchor scales both by 200 / 100, giving x 20 and width 40.
    struct Case {
        uint32_t anchors;
        float oldWidth;
        float x, w;
    };
    const Case cases[] = {
        {CWidget::AnchorRight, 100, 110, 20},
        {CWidget::AnchorLeft | CWidget::AnchorRight, 100, 10, 120},
        {CWidget::AnchorLeft, 100, 10, 20},
        {0, 100, 20, 40},
        {0, 0, 10, 20}, // no old width: no proportion, the axis stays
    };
    for (const Case& c : cases) {
        WidgetPtr parent(new CWidget("p", 1));
        parent->SetSize(c.oldWidth, 50);
        WidgetPtr child(new CWidget("c", 1));
        child->SetOffset(10, 5);
        child->SetSize(20, 10);
        // AnchorTop keeps the vertical axis, and the parent's height does not change anyway.
        child->SetAnchors(c.anchors | CWidget::AnchorTop);
        parent->AddWidget(child);
        parent->SetSize(200, 50);
        EXPECT_FLOAT_EQ(child->GetOffset().x, c.x) << c.anchors << " from " << c.oldWidth;
        EXPECT_FLOAT_EQ(child->GetSize().x, c.w) << c.anchors << " from " << c.oldWidth;
        EXPECT_FLOAT_EQ(child->GetOffset().y, 5);
        EXPECT_FLOAT_EQ(child->GetSize().y, 10);
    }
}

TEST(WidgetTree, GetWidgetSearchesDirectChildrenFirst)
{
    WidgetPtr root(new CWidget("root", 1));
    WidgetPtr front(new CWidget("front", 5));
    WidgetPtr back(new CWidget("x", 1));
    WidgetPtr grandchild(new CWidget("x", 1));
    WidgetPtr deep(new CWidget("deep", 1));
    root->AddWidget(front);
    root->AddWidget(back);
    front->AddWidget(grandchild);
    grandchild->AddWidget(deep);
    // back is a direct child. The deeper "x" under front would only be searched after all direct
    // children, even though front lies in front.
    EXPECT_EQ(root->GetWidget("x", true), back);
    EXPECT_EQ(root->GetWidget("x", false), back);
    // Non-recursive lookup sees direct children only.
    EXPECT_EQ(root->GetWidget("deep", false), nullptr);
    EXPECT_EQ(root->GetWidget("deep", true), deep);
    // Ids compare case-sensitively.
    EXPECT_EQ(root->GetWidget("X", true), nullptr);
}

TEST(WidgetTree, ChildrenOutlivingTheirParentLoseThePointer)
{
    WidgetPtr child(new CWidget("c", 1));
    {
        WidgetPtr parent(new CWidget("p", 1));
        parent->AddWidget(child);
        EXPECT_EQ(child->GetParentWidget(), parent.get());
    }
    // The parent clears its children's back pointers when it is destroyed.
    EXPECT_EQ(child->GetParentWidget(), nullptr);
}

// Handlers that edit the list under a walk: nothing is erased until a walk-free Update.
TEST(WidgetTree, HandlersEditTheListWhileItIsWalked)
{
    Journal j;
    WidgetPtr root(new CWidget("root", 1));
    root->SetSize(100, 100);
    auto a = Probe(&j, "a", 3);
    auto b = Probe(&j, "b", 2);
    a->SetSize(10, 10);
    root->AddWidget(a);
    root->AddWidget(b);
    // Loading from empty settings creates a layout box, and the update below drops it.
    root->Load(core::CSettingsGroup::Empty(), core::CSettingsGroup::Empty());
    ASSERT_NE(root->GetLayoutBox(), nullptr);

    // During the update walk: "a" adds a sibling and wipes the list; every child dies, none leaves.
    bool once = true;
    // Runs inside root's update walk of its children.
    a->onUpdate = [&] {
        if (!once)
            return;
        once = false;
        // The added child joins the list during the walk, and with a and b that makes three.
        root->AddWidget(Probe(&j, "added", 9));
        root->RemoveAllWidgets();
        // A nested Update while the outer walk is running erases nothing.
        root->Update(); // re-entered: purges nothing under the walk
        EXPECT_EQ(root->GetWidgetList().size(), 3u);
    };
    root->Update();
    EXPECT_EQ(root->GetLayoutBox(), nullptr);
    EXPECT_EQ(root->GetWidgetList().size(), 3u);
    // Every child, including the one added during the walk, is marked dead but kept.
    for (const auto& w : root->GetWidgetList())
        EXPECT_TRUE(w->HasFlags(CBaseWidget::FlagDead));
    a->onUpdate = nullptr;
    // A walk-free Update erases all three and clears their parent pointers.
    root->Update();
    EXPECT_TRUE(root->GetWidgetList().empty());
    EXPECT_EQ(a->GetParentWidget(), nullptr);
    root->UpdateLayout(); // no box: nothing

    // During routing: the handler kills itself and drops its own last outside reference.
    WidgetPtr victim(new ProbeWidget(&j, "victim", 1));
    victim->SetSize(10, 10);
    root->AddWidget(victim);
    auto* raw = static_cast<ProbeWidget*>(victim.get());
    // While routing is inside victim, the handler wipes root's list and drops the test's last
    // outside reference to victim.
    raw->onMouseDown = [&] {
        root->RemoveAllWidgets();
        victim.reset();
    };
    // The list still holds victim through the call, since nothing is erased during the walk.
    EXPECT_TRUE(root->OnMouseDown({1, 1}, 0, 0, false));
    root->Update();
    EXPECT_TRUE(root->GetWidgetList().empty());

    // Outside any walk RemoveAllWidgets empties at once.
    WidgetPtr c(new CWidget("c", 1));
    root->AddWidget(c);
    // Outside any walk, the child also loses its parent at once.
    root->RemoveAllWidgets();
    EXPECT_TRUE(root->GetWidgetList().empty());
    EXPECT_EQ(c->GetParentWidget(), nullptr);
}

TEST(WidgetTree, LongIdsAreCutWithAWarning)
{
    qz::testing::LogCapture log;
    const std::string id(100, 'k');
    // The offset, colour and layer are read in the same Load that cuts the id.
    qz::testing::Description d("<w id=\"" + id + "\" x=\"3\" y=\"4\" color=\"#0x80 255 010 0\" layer=\"6\"/>");
    WidgetPtr w(new CWidget("", 1));
    w->Load(d.Element(), core::CSettingsGroup::Empty());
    // The 100-character id is cut to its first 87 characters, and the log names the cut id.
    EXPECT_EQ(std::string(w->GetId().c_str()), id.substr(0, 87));
    EXPECT_TRUE(log.Contains(id.substr(0, 87))) << log.Text();
    EXPECT_EQ(w->GetOffset(), misc::Vector<float>(3.f, 4.f));
    EXPECT_EQ(w->GetColor(), graphics::Color(0x80, 255, 8, 0)); // C notation: hex and octal
    EXPECT_EQ(w->GetLayer(), 6);
}

} // namespace
