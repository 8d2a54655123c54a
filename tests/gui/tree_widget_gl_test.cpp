// The tree widget drawn on the OpenGL device: glyph frames by expansion, the selection box and
// text colours of a selected row, a plain row in the normal colour, the drop line while dragging.
#include <gtest/gtest.h>

#include "../graphics/device_test_helpers.h"
#include "gui/tree_widget.h"
#include "gui_test_helpers.h"
#include "widget_frame.h"
#include "widget_resources.h"

namespace {

using namespace qz;
using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kGreen = 0xFF00FF00u, kYellow = 0xFFFFFF00u;

TEST(TreeWidgetGL, RowsGlyphsSelectionAndDropLine)
{
    // The glyph strip: frame 0 (expanded) green, frame 1 (collapsed with children) yellow.
    std::vector<uint32_t> check(16 * 8);
    for (size_t i = 0; i < check.size(); ++i)
        check[i] = i % 16 < 8 ? kGreen : kYellow;
    qz::testing::WidgetResources resources("qz_tree_gl_", {});
    ASSERT_TRUE(fixtures::WriteBytes("img/check.png", fixtures::MakePng(check, 16, 8)));
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/><surface path=\"img/check.png\"/>"
           "</surfaces><group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/>"
           "<image id=\"check\" path=\"img/check.png\" cols=\"2\" anim_type=\"loop\"/></group></r>";
    qz::testing::GLRendererWindow window(200, 100);
    ASSERT_TRUE(window.Open());
    ASSERT_TRUE(resources.Load());

    const qz::testing::Description d(
        "<d><t><tree_template id=\"t\" font=\"main\" offset=\"10\" drag_line_length=\"30\" check_texture=\"check\" "
        "color_text_normal=\"#255 255 255 255\" color_text_selected=\"#255 255 0 0\" color_selection=\"#255 0 0 255\" "
        "color_drag_target=\"#255 0 255 0\"/></t><tree_widget tree_template=\"t\"/></d>");
    gui::WidgetPtr root(new gui::CWidget());
    root->SetSize(200.f, 100.f);
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
    tree->Load(d.Element().GetChild("tree_widget"), d.Element().GetChild("t"));
    tree->SetSize(200.f, 100.f);
    root->AddWidget(tree);
    // Rows of 12: "aa" (a collapsed group with a child), "bb", "cc".
    CNode* a = tree->AddNode(graphics::CImage(), u"aa", nullptr, 0, 0);
    a->RaiseFlag(CNode::FlagGroup);
    tree->AddNode(graphics::CImage(), u"xx", a, 0, 0);
    tree->AddNode(graphics::CImage(), u"bb", nullptr, 0, 0);
    CNode* c = tree->AddNode(graphics::CImage(), u"cc", nullptr, 0, 0);
    c->RaiseFlag(CNode::FlagGroup);
    a->RaiseFlag(CNode::FlagSelected);

    qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *tree);
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {5, 6, kYellow, "a collapsed group with children: glyph frame 1"},
        {5, 30, kGreen, "a group without children: glyph frame 0"},
        {5, 18, kBlack, "no glyph on a plain row"},
        {14, 6, kRed, "the selected row's text"},
        {19, 6, kBlue, "the selection box between its glyphs"},
        {14, 18, kWhite, "a plain row's text"},
        {19, 18, kBlack, "no box behind a plain row"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(qz::testing::NearArgb(f.At(p.x, p.y), p.colour))
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << f.At(p.x, p.y);

    // Dragging "bb" into the lower half of "cc"? "cc" is a group: its lower third drops after it,
    // drawn as a line under the row in the drop-target colour.
    ASSERT_TRUE(tree->OnMouseDown({15, 18}, 0, 0, false));
    tree->OnMouseMove({15, 34}, 0, false);
    ASSERT_EQ(tree->GetDropTarget(), c);
    ASSERT_EQ(tree->GetDropPosition(), CTreeWidget::DropAfter);
    f = qz::testing::DrawTree(window, *tree);
    bool line = false;
    for (int y = 34; y <= 38; ++y)
        line = line || qz::testing::NearArgb(f.At(30, y), kGreen);
    EXPECT_TRUE(line) << "the drop line below the target row";
    // The middle third: the target is drawn selected in the drop-target colour.
    tree->OnMouseMove({15, 30}, 0, false);
    ASSERT_EQ(tree->GetDropPosition(), CTreeWidget::DropInside);
    f = qz::testing::DrawTree(window, *tree);
    EXPECT_TRUE(qz::testing::NearArgb(f.At(19, 30), kGreen)) << std::hex << f.At(19, 30);
    EXPECT_TRUE(qz::testing::NearArgb(f.At(14, 30), kRed)) << "its text in the selected colour";
}

} // namespace
