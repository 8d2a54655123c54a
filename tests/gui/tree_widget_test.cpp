/*
 * Exercises CTreeWidget through a fixture that loads a fresh tree from the "tree" template into an
 * event-recording window before each test. Tests add nodes, then drive the tree with presses,
 * moves and releases placed by visible row and depth. They check the selection, the
 * "selection_changed tree" events the window collects, the children of groups after drags and
 * moves, and which events an installed handler was asked about. The handler path logs each event
 * as "code:text>other" in `handled` and takes its answer from `onEvent`, so a test can veto
 * selections, drop parents or clicks.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "gui/scroll_widget.h"
#include "gui/tree_widget.h"
#include "gui_test_helpers.h"
#include "widget_resources.h"

// The tree widget on the recording device: font "main" (12 pixels a row), an indent of 10 and a
// two-frame 8 by 8 glyph. Rows have no icons, so a row at depth d is hit from x = 10d on, and
// x = 10d + 11 lies on its text, past the glyph.
namespace {

using namespace qz;
using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using qz::testing::EventWindow;

// The "tree" template uses the 16 by 8 "check" image, which the suite setup splits into two
// columns, so the glyph has two 8-wide frames. "nofont" has no font, and "oneframe" takes the
// single-frame "back" image as its glyph; the test for both expects such trees to stay empty.
const char* const kTemplates =
    "<t><scroll_template id=\"v\" vertical=\"true\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<scroll_template id=\"h\" vertical=\"false\" thumb_image=\"hthumb\" back_image=\"htrack\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<tree_template id=\"tree\" font=\"main\" offset=\"10\" drag_line_length=\"30\" check_texture=\"check\" "
    "background=\"back\" color_text_normal=\"#255 255 255 255\" color_selection=\"#255 0 0 255\">"
    "<named_object name=\"vertical_scroll\"><s scroll_template=\"v\"/></named_object><named_object name=\"horizontal_scroll\"><s scroll_template=\"h\"/></named_object></tree_template>"
    "<tree_template id=\"nofont\" offset=\"10\" check_texture=\"check\"/>"
    "<tree_template id=\"oneframe\" font=\"main\" offset=\"10\" check_texture=\"back\"/></t>";

struct TreeTest : ::testing::Test {
    // Registers the named images once for the whole suite as width, height and colour, with extra
    // attributes last; only "check" gets two columns and a looping animation.
    static void SetUpTestSuite()
    {
        qz::testing::RecordingWidgetSuite::SetUp("qz_tree_", {{"track", 16, 100, 0xFFFFFFFFu},
                                                              {"thumb", 16, 10, 0xFFFFFFFFu},
                                                              {"htrack", 100, 16, 0xFFFFFFFFu},
                                                              {"hthumb", 10, 16, 0xFFFFFFFFu},
                                                              {"arrow", 16, 16, 0xFFFFFFFFu},
                                                              {"back", 100, 100, 0xFFFFFFFFu},
                                                              {"check", 16, 8, 0xFFFFFFFFu, "cols=\"2\" anim_type=\"loop\""}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    // Every coordinate helper below assumes 12-pixel rows, so a different line height stops the
    // test here instead of producing misplaced presses. The 300 by 300 size leaves room for all
    // the rows these tests build.
    void SetUp() override
    {
        tree = described.LoadInto<CTreeWidget>(*window, "<tree_widget id=\"tree\" tree_template=\"tree\"/>");
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->GetLineHeight(), 12.f);
        tree->SetSize(300.f, 300.f);
    }

    // Widens each ASCII byte to a char16_t. A group also gets FlagExpanded, so its children are
    // visible rows at once. AddNode can return null, for example under a node that is no group,
    // hence the check before raising flags.
    CNode* Add(const char* text, CNode* parent = nullptr, bool group = false, int data = 0)
    {
        CNode* n = tree->AddNode(graphics::CImage(), std::u16string(text, text + std::char_traits<char>::length(text)),
                                 parent, 0, data);
        if (n && group)
            n->RaiseFlag(CNode::FlagGroup | CNode::FlagExpanded);
        return n;
    }
    // A press on the text of visible row `row` at depth `depth`, `dy` pixels below its top.
    bool Press(int row, int depth, int modifiers = 0, int dy = 6)
    {
        // For example, Press(3, 1) presses at (21, 42): past the indent of depth 1 plus the glyph,
        // and 6 pixels into the fourth row.
        return tree->OnMouseDown({depth * 10 + 11, row * 12 + dy}, 0, modifiers, false);
    }
    void MoveTo(int row, int depth, int dy) { tree->OnMouseMove({depth * 10 + 11, row * 12 + dy}, 0, false); }
    bool Release(int row, int depth, int dy) { return tree->OnMouseUp({depth * 10 + 11, row * 12 + dy}, 0, 0, false); }
    // The window keeps every event since the test began, so this count is cumulative unless a test
    // clears `window->events`.
    int Reports() const
    {
        int n = 0;
        for (const std::string& e : window->events)
            n += e == "selection_changed tree";
        return n;
    }
    // Joins the text of each selected node with a trailing space, in the order GetSelectedNodes
    // returns them; no selection gives the empty string.
    std::string Selected() const
    {
        CTreeWidget::SelectedNodesT nodes;
        tree->GetSelectedNodes(nodes);
        std::string s;
        for (CNode* n : nodes)
            s += std::string(n->GetText().begin(), n->GetText().end()) + " ";
        return s;
    }
    // Lists only the direct children of `parent`, each followed by a space; deeper descendants are
    // not included.
    static std::string Children(const CNode* parent)
    {
        std::string s;
        for (const CNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling())
            s += std::string(n->GetText().begin(), n->GetText().end()) + " ";
        return s;
    }
    // Records the events and answers with `answer` (true unless a test says otherwise).
    void Handle(std::function<bool(CTreeWidget::Events, CNode&, CNode*)> answer)
    {
        onEvent = std::move(answer);
        tree->SetEventHandler(CTreeWidget::EventHandler(this, &TreeTest::OnTreeEvent));
    }
    // Logs an event as its number, the node's text and, when `other` is set, ">" and its text. For
    // example, event 3 on "b" with "g" gives "3:b>g". A node with empty text still adds the ">".
    // With no `onEvent` set, every event is accepted.
    bool OnTreeEvent(CTreeWidget&, const CTreeWidget::Events event, CNode& node, CNode* other)
    {
        handled.push_back(std::to_string(int(event)) + ":" + std::string(node.GetText().begin(), node.GetText().end()) +
                          (other ? ">" + std::string(other->GetText().begin(), other->GetText().end()) : ""));
        return onEvent ? onEvent(event, node, other) : true;
    }

    qz::testing::DescribedWidgets described{kTemplates};
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    boost::intrusive_ptr<CTreeWidget> tree;
    std::function<bool(CTreeWidget::Events, CNode&, CNode*)> onEvent;
    std::vector<std::string> handled;
};

TEST_F(TreeTest, EmptyTreeHasNoRows)
{
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 1.f);
    // Both outputs start out non-empty, so the checks below prove FindNodeByPos overwrote them
    // with a null node and a zero rectangle.
    CNode* node = reinterpret_cast<CNode*>(1);
    misc::Rect<float> rect(1.f, 2.f, 3.f, 4.f);
    tree->FindNodeByPos({15.f, 6.f}, node, rect);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(rect.x + rect.y + rect.width + rect.height, 0.f);
    EXPECT_FALSE(Press(0, 0));
    EXPECT_EQ(Reports(), 0);
}

// Both templates load, keep the id from the description, and then act as if they had no rows. The
// preferred size is zero, nothing is hit, a press is not consumed, and scroll updates run without
// failing.
TEST_F(TreeTest, TreesWithoutFontOrTwoFrameGlyphStayEmpty)
{
    for (const char* style : {"nofont", "oneframe"}) {
        const auto other = described.Load<CTreeWidget>(std::string("<tree_widget id=\"bare\" tree_template=\"") + style + "\"/>");
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->GetId() == gui::WidgetId("bare")) << style << ": the description's own keys still apply";
        other->AddNode(graphics::CImage(), u"row", 0, 0);
        EXPECT_EQ(other->GetPreferredSize(), misc::Vector<float>(0.f, 0.f)) << style;
        CNode* node = nullptr;
        misc::Rect<float> rect;
        other->FindNodeByPos({15.f, 6.f}, node, rect);
        EXPECT_EQ(node, nullptr) << style;
        other->UpdateScrollBars();
        other->ScrollToNode(*other->GetFirstNode());
        EXPECT_FALSE(other->OnMouseDown({15, 6}, 0, 0, false)) << style;
    }
}

TEST_F(TreeTest, RowsAreOneLineTallerThanTheirSpacing)
{
    Add("aaaa");
    Add("bbbb");
    // The hit rectangle of a row is 13 high, so its bottom edge overlaps the next row's top. For
    // example, y = 12 still hits "aaaa", and y = 13 is the first to hit "bbbb". The content is 2 *
    // 12 + 1 = 25 high and 10 + w + 10 wide, where w is the text width.
    const float w = float(tree->GetFont()->GetStringWidth(u"aaaa"));
    struct Case {
        misc::Vector<float> at;
        const char* row;
    } cases[] = {
        {{11.f, 0.f}, nullptr},      // the first row's top edge hits nothing
        {{11.f, 1.f}, "aaaa"},       //
        {{11.f, 12.f}, "aaaa"},      // the second row's top edge belongs to the row above
        {{10.f + w + 1.f, 12.f}, nullptr}, // ... only within that row's width
        {{11.f, 13.f}, "bbbb"},      //
        {{11.f, 24.f}, "bbbb"},      //
        {{11.f, 25.f}, nullptr},     // below the rows
    };
    for (const Case& c : cases) {
        CNode* node = nullptr;
        misc::Rect<float> rect;
        tree->FindNodeByPos(c.at, node, rect);
        EXPECT_EQ(node ? std::string(node->GetText().begin(), node->GetText().end()) : "-",
                  c.row ? c.row : "-")
            << c.at.x << "," << c.at.y;
        if (node) {
            EXPECT_EQ(rect.height, 13.f);
        }
    }
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 25.f);
    EXPECT_EQ(tree->GetScroll(false)->GetMaxValue(), 10.f + w + 10.f);
}

TEST_F(TreeTest, PressesSelectAndReport)
{
    Add("a");
    Add("b");
    // A press on empty space with nothing selected is not consumed and reports nothing. The same
    // press later, with "a" selected, clears the selection and does report.
    EXPECT_FALSE(tree->OnMouseDown({11, 200}, 0, 0, false)) << "empty space";
    EXPECT_EQ(Reports(), 0) << "nothing was selected";
    EXPECT_TRUE(Press(0, 0));
    EXPECT_EQ(Selected(), "a ");
    EXPECT_EQ(Reports(), 1);
    // A plain press also starts a drag, and this release ends it before the next press.
    tree->OnMouseUp({11, 6}, 0, 0, false);
    EXPECT_TRUE(Press(0, 0));
    EXPECT_EQ(Selected(), "a ");
    EXPECT_EQ(Reports(), 2) << "a plain press on the only selected node still reports";
    tree->OnMouseUp({11, 6}, 0, 0, false);
    EXPECT_FALSE(tree->OnMouseDown({11, 200}, 0, 0, false));
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Reports(), 3);

    // Control toggles without dropping the rest.
    Press(0, 0, gui::CBaseWidget::ControlPressed);
    Press(1, 0, gui::CBaseWidget::ControlPressed);
    EXPECT_EQ(Selected(), "a b ");
    Press(0, 0, gui::CBaseWidget::ControlPressed);
    EXPECT_EQ(Selected(), "b ");
    EXPECT_FALSE(tree->IsDragging()) << "only a plain press starts a drag";
}

TEST_F(TreeTest, ShiftSelectsARangeAmongSiblingsOfTheAnchor)
{
    CNode* g = Add("g", nullptr, true);
    for (const char* t : {"c1", "c2", "c3", "c4"})
        Add(t, g);
    CNode* other = Add("other", nullptr, true);
    Add("o1", other);
    // Rows: g, c1, c2, c3, c4, other, o1.
    Press(3, 1);
    // Makes "c3" the anchor. Shift selects the range between the anchor and the pressed node among
    // the anchor's siblings, and it replaces any earlier range instead of adding to it.
    tree->OnMouseUp({0, 0}, 0, 0, true);
    EXPECT_EQ(tree->GetAnchor()->GetText(), u"c3");
    Press(1, 1, gui::CBaseWidget::ShiftPressed);
    EXPECT_EQ(Selected(), "c1 c2 c3 ");
    EXPECT_EQ(tree->GetAnchor()->GetText(), u"c3") << "a range keeps the anchor";
    Press(4, 1, gui::CBaseWidget::ShiftPressed);
    EXPECT_EQ(Selected(), "c3 c4 ");

    // "o1" has another parent than the anchor, so Shift acts as a plain press and "o1" becomes the
    // new anchor.
    Press(6, 1, gui::CBaseWidget::ShiftPressed);
    EXPECT_EQ(Selected(), "o1 ") << "an anchor under another parent: a plain press";
    EXPECT_EQ(tree->GetAnchor()->GetText(), u"o1");
    tree->OnMouseUp({0, 0}, 0, 0, true);
    Press(6, 1, gui::CBaseWidget::ShiftPressed | gui::CBaseWidget::ControlPressed);
    EXPECT_EQ(Selected(), "") << "Shift on the anchor itself: a Control toggle";
}

TEST_F(TreeTest, CollapsingDeselectsDescendantsAndExpandingReportsNothing)
{
    CNode* g = Add("g", nullptr, true);
    CNode* inner = Add("inner", g, true);
    Add("leaf", inner);
    // Selects "leaf", two levels below "g". Collapsing "g" then deselects it, which gives one
    // report. Only row "g" remains, so the content height is 12 + 1 = 13. Expanding again adds no
    // report.
    Press(2, 2);
    tree->OnMouseUp({0, 0}, 0, 0, true);
    window->events.clear();
    // The glyph of row 0 lies at (1..9, 2..10).
    EXPECT_TRUE(tree->OnMouseDown({5, 6}, 0, 0, false));
    EXPECT_FALSE(g->ReadFlag(CNode::FlagExpanded));
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 13.f);
    EXPECT_TRUE(tree->OnMouseDown({5, 6}, 0, 0, false));
    EXPECT_TRUE(g->ReadFlag(CNode::FlagExpanded));
    EXPECT_EQ(Reports(), 1);
}

TEST_F(TreeTest, DropPositionsFollowThirdsOnGroupsAndHalvesElsewhere)
{
    CNode* a = Add("a");
    CNode* g = Add("g", nullptr, true);
    Add("g1", g);
    Add("b");
    CNode* empty = Add("e");
    empty->RaiseFlag(CNode::FlagGroup);
    // Rows: a, g, g1, b, e. Drag a over the rows; the hit rectangle is 13 high.
    struct Case {
        int row, depth, dy;
        const char* target;
        int position;
    } cases[] = {
        {1, 0, 2, nullptr, 0}, // before a's next sibling: nowhere new
        {1, 0, 6, "g", 1}, {1, 0, 10, "g", 2}, {3, 0, 4, "b", 0}, {3, 0, 8, "b", 2},
        {0, 0, 6, nullptr, 0}, // the dragged node itself
        {2, 1, 10, "g1", 2},
    };
    Press(0, 0);
    ASSERT_TRUE(tree->IsDragging());
    for (const Case& c : cases) {
        MoveTo(c.row, c.depth, c.dy);
        CNode* t = tree->GetDropTarget();
        EXPECT_EQ(t ? std::string(t->GetText().begin(), t->GetText().end()) : "-", c.target ? c.target : "-")
            << c.row << "/" << c.dy;
        if (t) {
            EXPECT_EQ(tree->GetDropPosition(), c.position) << c.row << "/" << c.dy;
        }
    }
    // The lower third of an expanded group with children: after its last child.
    MoveTo(1, 0, 10);
    EXPECT_TRUE(Release(1, 0, 10));
    EXPECT_EQ(Children(g), "g1 a ");
    EXPECT_FALSE(a->ReadFlag(CNode::FlagSelected)) << "a moved node ends deselected";
    EXPECT_EQ(Reports(), 2);

    // Onto an empty group: it is expanded first. Rows: g, g1, a, b, e.
    Press(3, 0);
    MoveTo(4, 0, 6);
    EXPECT_TRUE(Release(4, 0, 6));
    EXPECT_EQ(Children(empty), "b ");
    EXPECT_TRUE(empty->ReadFlag(CNode::FlagExpanded));

    // Before a node: behind its previous sibling. Rows: g, g1, a, e, b.
    Press(4, 1);
    MoveTo(2, 1, 2);
    EXPECT_TRUE(Release(2, 1, 2));
    EXPECT_EQ(Children(g), "g1 b a ");
    EXPECT_EQ(Children(tree->GetRoot()), "g e ");
}

TEST_F(TreeTest, AGroupNeverDropsIntoItsOwnSubtree)
{
    CNode* g = Add("g", nullptr, true);
    CNode* inner = Add("inner", g, true);
    Add("leaf", inner);
    Add("b");
    // "g" is dragged over its own descendants: every part of "inner" and "leaf" gives no target.
    // The release is refused, and MoveNode refuses the same cycle directly.
    Press(0, 0);
    for (int dy : {2, 6, 10}) {
        MoveTo(1, 1, dy);
        EXPECT_EQ(tree->GetDropTarget(), nullptr) << dy;
        MoveTo(2, 2, dy);
        EXPECT_EQ(tree->GetDropTarget(), nullptr) << dy;
    }
    EXPECT_FALSE(Release(2, 2, 6));
    EXPECT_EQ(Children(tree->GetRoot()), "g b ");
    EXPECT_FALSE(tree->MoveNode(*g, inner, nullptr)) << "MoveNode refuses a cycle as well";
    // A press and release without moving moves nothing.
    Press(3, 0);
    EXPECT_FALSE(Release(3, 0, 6));
    EXPECT_EQ(Children(tree->GetRoot()), "g b ");
}

TEST_F(TreeTest, MoveNodeChecksInOrderAndReports)
{
    CNode* a = Add("a");
    CNode* g = Add("g", nullptr, true);
    CNode* b = Add("b");
    Handle(nullptr);
    // Each call fails a different check. The root cannot move. `after` is "g", whose parent is not
    // null. "b" is no group. "g" already sits right after "a" under the root.
    EXPECT_FALSE(tree->MoveNode(*tree->GetRoot(), g, nullptr));
    EXPECT_FALSE(tree->MoveNode(*a, nullptr, g)) << "an `after` whose parent is not the one passed";
    EXPECT_FALSE(tree->MoveNode(*a, b, nullptr)) << "not a group";
    EXPECT_FALSE(tree->MoveNode(*g, tree->GetRoot(), a)) << "already there";
    handled.clear();
    EXPECT_TRUE(tree->MoveNode(*b, g, nullptr));
    // The move asks event 3 with the new parent "g", then event 1 with the old parent, the root.
    // The root has empty text, so it is logged as "1:b>".
    EXPECT_EQ(handled, (std::vector<std::string>{"3:b>g", "1:b>"})) << "the root is passed as the old parent";
    EXPECT_EQ(Children(g), "b ");
    // The handler now refuses EventCheckNodeParent, so moving "b" back to the top level fails and
    // "b" stays under "g".
    Handle([](CTreeWidget::Events e, CNode&, CNode*) { return e != CTreeWidget::EventCheckNodeParent; });
    EXPECT_FALSE(tree->MoveNode(*b, nullptr, nullptr));
    EXPECT_EQ(Children(g), "b ");
    EXPECT_EQ(tree->AddNode(graphics::CImage(), u"x", a, 0, 0), nullptr) << "under a node that is no group";
    // Nodes and parents from another tree are refused by MoveNode and AddNode. RemoveNode with a
    // stranger leaves it in its own tree.
    CTreeWidget other;
    CNode* stranger = other.AddNode(graphics::CImage(), u"s", nullptr, 0, 0);
    EXPECT_FALSE(tree->MoveNode(*stranger, g, nullptr)) << "a node of another tree";
    EXPECT_FALSE(tree->MoveNode(*a, other.GetRoot(), nullptr)) << "into another tree";
    stranger->RaiseFlag(CNode::FlagGroup);
    EXPECT_EQ(tree->AddNode(graphics::CImage(), u"x", stranger, 0, 0), nullptr) << "under a node of another tree";
    EXPECT_EQ(stranger->GetFirstChild(), nullptr);
    tree->RemoveNode(*stranger);
    EXPECT_EQ(other.GetFirstNode(), stranger);
    EXPECT_EQ(Children(a), "");
}

TEST_F(TreeTest, WholeTreeWalksReachCollapsedBranches)
{
    // "deep" sits inside the collapsed "g", yet FindNodeByUserData, GetSelectedNodes and
    // ClearSelection all reach it. UpdateNodes expands the ancestors of the selected node. That
    // makes four visible rows: 4 * 12 + 1 = 49.
    CNode* g = Add("g", nullptr, true, 1);
    CNode* inner = Add("inner", g, true, 2);
    CNode* deep = Add("deep", inner, false, 3);
    Add("after", nullptr, false, 4);
    g->ClearFlag(CNode::FlagExpanded);
    deep->RaiseFlag(CNode::FlagSelected);
    EXPECT_EQ(tree->FindNodeByUserData(3), deep);
    EXPECT_EQ(tree->FindNodeByUserData(4)->GetText(), u"after");
    EXPECT_EQ(tree->FindNodeByUserData(9), nullptr);
    EXPECT_EQ(Selected(), "deep ");
    tree->ClearSelection();
    EXPECT_EQ(Selected(), "");
    deep->RaiseFlag(CNode::FlagSelected);
    tree->UpdateNodes();
    EXPECT_TRUE(g->ReadFlag(CNode::FlagExpanded)) << "revealing the selection expands its ancestors";
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 4 * 12 + 1.f);
}

TEST_F(TreeTest, ScrollToNodeInACollapsedBranchGoesToTheEnd)
{
    // Height 30 plus the horizontal bar's height leaves a 30-pixel page for rows.
    tree->SetSize(300.f, 30.f + tree->GetScroll(false)->GetSize().y); // a page of 30 pixels
    CNode* g = Add("g", nullptr, true);
    CNode* hidden = Add("hidden", g);
    for (int i = 0; i < 9; ++i)
        Add("row");
    tree->ScrollToNode(*Add("last"));
    // Twelve rows are visible here, and scrolling to "last" gives 11 * 12 - 36 = 96. After "g"
    // collapses, eleven rows remain: 11 * 12 = 132 of content, less 36, is the same 96.
    EXPECT_EQ(tree->GetScrollValue(true), 11 * 12 - 36.f);
    g->ClearFlag(CNode::FlagExpanded);
    tree->UpdateScrollBars();
    tree->ScrollToNode(*hidden);
    const gui::CScrollWidget& bar = *tree->GetScroll(true);
    ASSERT_GE(bar.GetMaxValue() - bar.GetPageSize(), 11 * 12 - 36.f) << bar.GetPageSize();
    EXPECT_EQ(tree->GetScrollValue(true), 11 * 12 - 36.f) << "no row: the content height less three rows";
    tree->ScrollToNode(*tree->GetFirstNode());
    EXPECT_EQ(tree->GetScrollValue(true), 0.f);
    // A wheel step of -1 scrolls by one 12-pixel row, so y = 6 now hits the second top-level node.
    EXPECT_TRUE(tree->OnMouseWheel({20, 10}, -1, 0, false));
    EXPECT_EQ(tree->GetScrollValue(true), 12.f) << "one notch, one row";
    CNode* node = nullptr;
    misc::Rect<float> rect;
    tree->FindNodeByPos({11.f, 6.f}, node, rect);
    EXPECT_EQ(node, tree->GetFirstNode()->GetNextSibling()) << "rows move up with the scroll value";
}

TEST_F(TreeTest, HandlerVetoesSelectionsAndDropTargets)
{
    CNode* a = Add("a");
    CNode* g = Add("g", nullptr, true);
    // The handler refuses only the selection of "a" and every drop-parent check. Pressing "a"
    // still reports once but selects nothing and starts no drag.
    Handle([](CTreeWidget::Events e, CNode& n, CNode*) {
        return !(e == CTreeWidget::EventOnNodeSelection && n.GetText() == u"a") && e != CTreeWidget::EventCheckNodeParent;
    });
    Press(0, 0);
    EXPECT_EQ(Selected(), "");
    EXPECT_FALSE(tree->IsDragging()) << "a refused plain press starts no drag";
    EXPECT_EQ(Reports(), 1);
    Press(1, 0);
    ASSERT_TRUE(tree->IsDragging());
    handled.clear();
    // The top part of "a" would move "g" to the top level, so event 3 names "g" with no other
    // node, and the refusal leaves no target. The move to dy 3 keeps the same parent, so the
    // handler is not asked again.
    MoveTo(0, 0, 2);
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
    EXPECT_EQ(handled, (std::vector<std::string>{"3:g"})) << "a move to the top level passes no parent";
    MoveTo(0, 0, 3);
    EXPECT_FALSE(Release(0, 0, 2));
    EXPECT_EQ(handled, (std::vector<std::string>{"3:g"})) << "asked once while the parent under the pointer stays";
    EXPECT_EQ(Children(tree->GetRoot()), "a g ");
    (void)a;
    (void)g;
}

TEST_F(TreeTest, IconAndTextClicksGoToTheHandler)
{
    // The 16 by 10 icon follows the glyph, so x = 15 lands on the icon and x = 28 on the text.
    graphics::CImage icon("thumb"); // 16 by 10
    CNode* n = tree->AddNode(icon, u"n", nullptr, 0, 0);
    ASSERT_EQ(n->GetIcon().GetRect().width, 16.f);
    // The handler accepts only icon clicks (event 4). The press is consumed and selects nothing.
    // The double click on the text (event 5) is refused, and FlagExpanded ends up raised.
    Handle([](CTreeWidget::Events e, CNode&, CNode*) { return e == CTreeWidget::EventIconClicked; });
    EXPECT_TRUE(tree->OnMouseDown({15, 6}, 0, 0, false));
    EXPECT_EQ(handled, (std::vector<std::string>{"4:n"}));
    EXPECT_EQ(Selected(), "") << "a consumed icon click selects nothing";
    handled.clear();
    EXPECT_TRUE(tree->OnDoubleClick({28, 6}, 0, false));
    EXPECT_EQ(handled, (std::vector<std::string>{"5:n"}));
    EXPECT_TRUE(n->ReadFlag(CNode::FlagExpanded)) << "a refused text double click toggles the expansion";
}

TEST_F(TreeTest, HandlersThatRemoveNodesMidWalkLeaveNoStaleReferences)
{
    CNode* g = Add("g", nullptr, true);
    for (const char* t : {"c1", "c2", "c3", "c4"})
        Add(t, g);
    // "c1" becomes the anchor. During the Shift range up to "c4", selecting "c2" removes "c3" and
    // then "c2" itself. The walk survives this: "c1" and "c4" remain, and only "c1" is selected.
    Press(1, 1);
    tree->OnMouseUp({0, 0}, 0, 0, true);
    // Selecting c2 removes c2 and c3 while the range walks them.
    Handle([this](CTreeWidget::Events e, CNode& n, CNode*) {
        if (e == CTreeWidget::EventOnNodeSelection && n.GetText() == u"c2") {
            tree->RemoveNode(*n.GetNextSibling());
            tree->RemoveNode(n);
        }
        return true;
    });
    Press(4, 1, gui::CBaseWidget::ShiftPressed);
    EXPECT_EQ(Children(g), "c1 c4 ");
    EXPECT_EQ(Selected(), "c1 ");

    // Removing the anchor forgets it; removing the dragged node's parent ends the drag.
    Handle(nullptr);
    // This removes "c1", the anchor, so GetAnchor returns null.
    tree->RemoveNode(*g->GetFirstChild());
    EXPECT_EQ(tree->GetAnchor(), nullptr);
    Press(1, 1);
    ASSERT_TRUE(tree->IsDragging());
    // "c4" is being dragged, and the parent check removes "g", which holds "c4". The drag then
    // ends with no dragged node and no target, and the release does nothing.
    Handle([this, g](CTreeWidget::Events e, CNode&, CNode*) {
        if (e == CTreeWidget::EventCheckNodeParent)
            tree->RemoveNode(*g);
        return true;
    });
    Add("top");
    MoveTo(2, 0, 6);
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->GetDraggedNode(), nullptr);
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
    EXPECT_FALSE(Release(0, 0, 6));

    // Clear in the middle of a drag.
    Handle(nullptr);
    // Clear during a drag onto "x" ends the drag and forgets the anchor. Later moves and releases
    // find no nodes.
    tree->Clear();
    CNode* x = Add("x", nullptr, true);
    Add("y");
    Press(1, 0);
    MoveTo(0, 0, 6);
    EXPECT_EQ(tree->GetDropTarget(), x);
    tree->Clear();
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->GetAnchor(), nullptr);
    MoveTo(0, 0, 6);
    EXPECT_FALSE(Release(0, 0, 6));
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
}

TEST_F(TreeTest, ReleasingAMillionSiblingsNeedsNoDeepStack)
{
    // Built under a collapsed group, each new node moved in behind the last one: no step walks
    // the chain.
    CNode* g = Add("g", nullptr, true);
    // Each new top-level node is moved in right after the previous tail, so "g" ends up holding a
    // million "c" siblings. Every node has data 0, so the lookup for 7 walks the whole chain and
    // finds nothing. Clear then has to release all of them.
    g->ClearFlag(CNode::FlagExpanded);
    CNode* tail = Add("c", g);
    for (int i = 1; i < 1000000; ++i) {
        CNode* next = Add("c");
        ASSERT_TRUE(tree->MoveNode(*next, g, tail)) << i;
        tail = next;
    }
    EXPECT_EQ(tree->FindNodeByUserData(7), nullptr);
    tree->Clear();
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
}

} // namespace
