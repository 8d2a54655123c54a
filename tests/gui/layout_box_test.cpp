/*
 * Checks the box layout by loading small widget trees from XML, running either the full size pass
 * or only the offset pass, and comparing one widget's offset and size with expected numbers. The
 * registered "cell" type gives leaves with no size of their own, so every number follows from the
 * descriptions and the layout rules. Two further tests compare the preferred size with the size
 * pass for a spacer, and check that a removed widget's box leaves the box tree after Update.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/layout_box.h"
#include "gui/widget.h"
#include "gui/widget_factory.h"
#include "gui_test_helpers.h"

namespace {

using namespace qz;
using gui::CWidget;
using gui::WidgetPtr;
using Box = gui::CBaseWidget::CLayoutBox;

// "cell": a plain widget whose only size is what the layout gives it.
const bool g_CellRegistered = gui::WidgetFactory::Instance().Register(
    "cell", gui::WidgetFactory::Creator(+[]() -> CWidget* { return new CWidget(); }));

// The root is a plain widget that takes the outer element's attributes, loaded with an empty
// settings group.
WidgetPtr LoadRoot(const qz::testing::Description& d)
{
    WidgetPtr root(new CWidget());
    root->Load(d.Element(), core::CSettingsGroup::Empty());
    return root;
}

TEST(LayoutBox, PlacesAndSizesChildrenFromDescriptions)
{
    struct Case {
        const char* what;
        const char* xml;
        bool sizePass; // UpdateLayout, else only UpdateLayoutOffsets
        const char* id;
        // Expected offset and size of the widget named by id, where "w" means the root itself.
        float x, y, w, h;
    };
    // Worked numbers: 300 wide less a fixed 100 leaves 200, split 1:2 into 200/3 and 400/3 with no
    // rounding; centring 20 + 20 in 100 gives (100 - 40) / 2 = 30, and 80 + 80 gives (100 - 160) /
    // 2 = -30; align end puts a 20-high cell at 50 - 20 = 30; insets give (5, 6) and height 40 - 6
    // - 8 = 26; the spacer takes 100 - 20 = 80, so a sits at 90.
    const Case cases[] = {
        {"flex shares, unrounded",
         "<w width='300' height='50'><cell width='100'/><cell id='a' flex='1'/><cell id='b' flex='2'/></w>", true,
         "b", 100.f + 200.f / 3.f, 0.f, 400.f / 3.f, 50.f},
        {"flex share 1", "<w width='300' height='50'><cell width='100'/><cell id='a' flex='1'/><cell flex='2'/></w>",
         true, "a", 100.f, 0.f, 200.f / 3.f, 50.f},
        {"pack centre, narrow", "<w width='100' height='20' pack='center'><cell id='a' width='20'/><cell width='20'/></w>",
         false, "a", 30.f, 0.f, 20.f, 0.f},
        {"pack centre, over-wide", "<w width='100' height='20' pack='center'><cell id='a' width='80'/><cell id='b' width='80'/></w>",
         false, "a", -30.f, 0.f, 80.f, 0.f},
        {"pack end", "<w width='100' height='20' pack='end'><cell id='a' width='20'/></w>", false, "a", 80.f, 0.f,
         20.f, 0.f},
        {"align end", "<w width='100' height='50' align='end'><cell id='a' width='10' height='20'/></w>", true, "a",
         0.f, 30.f, 10.f, 20.f},
        {"align centre, vertical box",
         "<w width='100' height='50' align='center' orient='vertical'><cell id='a' width='10' height='20'/></w>", true,
         "a", 45.f, 0.f, 10.f, 20.f},
        {"align stretch", "<w width='100' height='50'><cell id='a' width='10' height='20'/></w>", true, "a", 0.f, 0.f,
         10.f, 50.f},
        {"abs_pos child keeps x and y", "<w><cell width='30'/><cell id='a' abs_pos='true' x='7' y='8' width='500'/></w>",
         true, "a", 7.f, 8.f, 500.f, 0.f},
        {"abs_pos left out of the sums", "<w id='w'><cell width='30'/><cell abs_pos='true' width='500'/></w>", true,
         "w", 0.f, 0.f, 30.f, 0.f},
        {"width is a minimum", "<w id='w' width='100'><cell width='10'/></w>", true, "w", 0.f, 0.f, 100.f, 0.f},
        {"hbox made vertical", "<w><hbox orient='vertical'><cell width='10' height='10'/><cell id='a' width='10' height='10'/></hbox></w>",
         true, "a", 0.f, 10.f, 10.f, 10.f},
        {"vbox", "<w><vbox><cell width='10' height='10'/><cell id='a' width='10' height='10'/></vbox></w>", true, "a",
         0.f, 10.f, 10.f, 10.f},
        {"flexible spacer", "<w width='100' height='10'><cell width='10'/><spacer flex='1'/><cell id='a' width='10'/></w>",
         true, "a", 90.f, 0.f, 10.f, 10.f},
        {"insets", "<w width='100' height='40'><insets left='5' top='6' right='7' bottom='8'/><cell id='a' width='10'/></w>",
         true, "a", 5.f, 6.f, 10.f, 26.f},
        {"size pass: main = 240",
         "<w id='w'><cell flex='1' width='50'/><cell flex='3' width='60'/><cell width='40'/></w>", true, "w", 0.f, 0.f,
         240.f, 0.f},
        {"spacer counts with its size in the size pass", "<w id='w'><spacer width='50'/></w>", true, "w", 0.f, 0.f,
         50.f, 0.f},
        {"bad values change nothing", "<w width='100' height='20' pack='Center' align='middle' orient='up'><cell id='a' width='20'/></w>",
         true, "a", 0.f, 0.f, 20.f, 20.f},
    };
    // More numbers: the root of 240 equals four flex units of 50 (the larger of 50 / 1 and 60 / 3)
    // plus the fixed 40, not the plain sum 150; an abs_pos child keeps x, y and width and leaves
    // the root at 30; a declared width of 100 stays when content needs 10; the unknown pack, align
    // and orient values leave the defaults.
    for (const Case& c : cases) {
        qz::testing::Description d(c.xml);
        WidgetPtr root = LoadRoot(d);
        // The offset-only cases expect a cell height of 0, whereas the size-pass cases give cells
        // a cross size (align stretch gives 50).
        if (c.sizePass)
            root->UpdateLayout();
        else
            root->UpdateLayoutOffsets();
        WidgetPtr w = std::string(c.id) == "w" ? root : root->GetWidget(c.id, true);
        // ASSERT_NE ends the whole test on a missing id, so later cases do not run; each message
        // names its case.
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_FLOAT_EQ(w->GetOffset().x, c.x) << c.what;
        EXPECT_FLOAT_EQ(w->GetOffset().y, c.y) << c.what;
        EXPECT_FLOAT_EQ(w->GetSize().x, c.w) << c.what;
        EXPECT_FLOAT_EQ(w->GetSize().y, c.h) << c.what;
    }
}

// A spacer adds nothing to the preferred size, yet the size pass sizes the root to its 50, and
// that pass leaves the preferred size at zero.
TEST(LayoutBox, PreferredSizeCountsAnEmptySpacerAsNothing)
{
    qz::testing::Description d("<w><spacer width='50'/></w>");
    WidgetPtr root = LoadRoot(d);
    EXPECT_EQ(root->GetLayoutBox()->CalcPreferredSize(), misc::Vector<float>(0.f, 0.f));
    root->UpdateLayout();
    EXPECT_EQ(root->GetSize(), misc::Vector<float>(50.f, 0.f)) << "the size pass counts its actual size";
    EXPECT_EQ(root->GetLayoutBox()->CalcPreferredSize(), misc::Vector<float>(0.f, 0.f));
}

// The root's box holds two children, the hbox's box and the 5-wide cell's box, while the hbox's
// cells are widget children of the root itself.
TEST(LayoutBox, PurgeTakesADeadChildsBoxOutOfTheTree)
{
    qz::testing::Description d("<w><hbox><cell id='k' width='10'/><cell width='10'/></hbox><cell width='5'/></w>");
    WidgetPtr root = LoadRoot(d);
    const auto box = root->GetLayoutBox();
    ASSERT_EQ(box->GetChildren().size(), 2u);
    const auto hbox = box->GetChildren().front();
    ASSERT_EQ(hbox->GetChildren().size(), 2u);
    WidgetPtr k = root->GetWidget("k", false);
    ASSERT_NE(k, nullptr) << "widgets inside anonymous boxes are direct children";
    // The hbox's box is checked after Update; k stays alive through the test's pointer, so its box
    // can still be compared.
    EXPECT_TRUE(root->RemoveWidget(k));
    root->Update();
    EXPECT_EQ(hbox->GetChildren().size(), 1u);
    EXPECT_NE(hbox->GetChildren().front(), k->GetLayoutBox());
    root->UpdateLayout();
    // The remaining 10-wide cell plus the 5-wide cell give 15.
    EXPECT_FLOAT_EQ(root->GetSize().x, 15.f);
}

} // namespace
