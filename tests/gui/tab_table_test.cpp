/*
 * Tests the tab and table widgets, loaded from descriptions onto the recording device. Textures
 * are made once for the suite and torn down after it. kTemplates supplies the button, label, tab,
 * scroll and table templates that the descriptions name. Each test loads a widget into an
 * EventWindow, which records the events it hears as "name id" strings. Rows expands a short spec
 * into the rows element that tables read.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/scroll_widget.h"
#include "gui/tab_widget.h"
#include "gui/table_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "widget_resources.h"

// The tab widget on the recording device, with images and the font "main" (glyphs 10 apart, 12
// high) loaded as the game loads them.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CTableWidget;
using gui::CTabWidget;
using qz::testing::Description;
using qz::testing::EventWindow;

// "top" lays tabs in a row, starting 10 in and 6 apart, with a back image. "left" stacks text
// buttons in a column. "scrolled" tables take their scroll bar from template "v".
const char* const kTemplates =
    "<t><button_template id=\"tab80\" image=\"tab80\"/><label_template id=\"lt\" font=\"main\"/>"
    "<button_template id=\"text\" image=\"tiny\" label_template=\"lt\"/>"
    "<tab_template id=\"top\" button_template=\"tab80\" tab_offset_left=\"10\" tab_space=\"6\" back_image=\"back\" "
    "tab_offset_bottom=\"4\"/>"
    "<tab_template id=\"left\" button_template=\"text\" alignment_left=\"true\"/>"
    "<scroll_template id=\"v\" thumb_image=\"thumb16\" back_image=\"track16\" top_image=\"arrow16\" "
    "bottom_image=\"arrow16\"/>"
    "<table_template id=\"plain\" lines_image=\"lines\" default_back_image=\"cellback\" "
    "default_selection_back=\"sel\"/>"
    "<table_template id=\"scrolled\" scroll_template=\"v\" default_back_image=\"cellback\" "
    "default_selection_back=\"sel\"/></t>";

struct Tabs : ::testing::Test {
    static void SetUpTestSuite()
    {
        // Each entry gives an image id, its width, its height and the colour filling every pixel.
        qz::testing::RecordingWidgetSuite::SetUp("qz_tab_table_",
                                                 {{"tab80", 320, 30, 0xFFFFFFFFu},
                                                  {"tiny", 4, 1, 0xFFFFFFFFu},
                                                  {"back", 400, 300, 0xFFFFFFFFu},
                                                  {"thumb16", 64, 10, 0xFFFFFFFFu},
                                                  {"track16", 16, 20, 0xFFFFFFFFu},
                                                  {"arrow16", 64, 16, 0xFFFFFFFFu},
                                                  {"lines", 150, 4, 0xFFFFFFFFu},
                                                  {"cellback", 8, 8, 0xFF202020u},
                                                  {"sel", 8, 8, 0xFF0000FFu},
                                                  {"narrow", 44, 4, 0xFFFFFFFFu}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    template <class W>
    boost::intrusive_ptr<W> Loaded(const std::string& element, boost::intrusive_ptr<W> w = nullptr)
    {
        return described.LoadInto<W>(*window, element, w);
    }

    qz::testing::DescribedWidgets described{kTemplates};
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
};


// The list has four children, but the `<other/>` element is skipped, so three panels result.
const char* const kThreeTabs =
    "<tab_widget id=\"tabs\" tab_template=\"top\"><named_object name=\"tabs\"><list>"
    "<tab id=\"one\" caption=\"One\"/><tab id=\"two\" caption=\"Two\"/><other/><tab id=\"three\"/>"
    "</list></named_object></tab_widget>";

TEST_F(Tabs, TabsInARowTheirLayersAndTheSelection)
{
    const auto tabs = Loaded<CTabWidget>(kThreeTabs);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->EnumPanels(), 3) << "only \"tab\" elements make panels";
    // The tabs start at tab_offset_left 10 and are spaced 74 apart.
    const float x[] = {10.f, 84.f, 158.f};
    // The selected tab is always on top. The unselected tabs lie lower the further right they are.
    const int layers[] = {int(gui::CWidget::LayerAlwaysOnTop), 4, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->GetPanelTab(i)->GetOffset(), misc::Vector<float>(x[i], 0.f)) << i;
        EXPECT_EQ(tabs->GetPanelTab(i)->GetLayer(), layers[i]) << i;
    }
    EXPECT_EQ(tabs->GetSelectedPanel(), 0) << "\"selected\" absent: the first";
    EXPECT_FALSE(tabs->GetPanelContent(0)->HasFlags(CBaseWidget::FlagHidden));
    EXPECT_TRUE(tabs->GetPanelContent(1)->HasFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled));

    window->events.clear();
    tabs->SelectPanel(1);
    EXPECT_EQ(tabs->GetPanelTab(0)->GetLayer(), 5);
    EXPECT_EQ(tabs->GetPanelTab(1)->GetLayer(), int(gui::CWidget::LayerAlwaysOnTop));
    tabs->SelectPanel(2);
    EXPECT_EQ(tabs->GetPanelTab(1)->GetLayer(), 4) << "3 - 1 + 2";
    EXPECT_EQ(window->events, (std::vector<std::string>(2, "panel_selected tabs")));
    window->events.clear();
    // Index 5 is out of range and 2 is already selected, so neither call sends an event.
    tabs->SelectPanel(5);
    tabs->SelectPanel(2);
    EXPECT_TRUE(window->events.empty());

    // A press on the selected tab does nothing; on another, "pressed" goes up before the selection.
    gui::CButtonWidget* selected = tabs->GetPanelTab(2);
    selected->OnMouseDown({5, 5}, 0, 0, false);
    selected->OnMouseUp({5, 5}, 0, 0, false);
    EXPECT_TRUE(window->events.empty());
    gui::CButtonWidget* first = tabs->GetPanelTab(0);
    first->OnMouseDown({5, 5}, 0, 0, false);
    first->OnMouseUp({5, 5}, 0, 0, false);
    ASSERT_EQ(window->events.size(), 2u);
    // rfind with position 0 only tests whether the event starts with "pressed".
    EXPECT_EQ(window->events[0].rfind("pressed", 0), 0u);
    EXPECT_EQ(window->events[1], "panel_selected tabs");
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);

    // Panels can also be found by their tab's id. An unknown id gives null.
    EXPECT_EQ(tabs->GetPanelContent(gui::WidgetId("two")), tabs->GetPanelContent(1));
    EXPECT_EQ(tabs->GetPanelContent(gui::WidgetId("none")), nullptr);
    EXPECT_EQ(tabs->FindPanel(gui::WidgetId("three")), 2);
}

TEST_F(Tabs, PanelsFitTheBackgroundUnderTheTabs)
{
    const auto tabs = Loaded<CTabWidget>(kThreeTabs);
    ASSERT_TRUE(tabs);
    // Each panel is 4 shorter than the 300-high back image. The back image starts at y 26, so the
    // whole widget is 26 + 300 = 326 high.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetPanelContent(i)->GetSize(), misc::Vector<float>(400.f, 296.f)) << i;
    EXPECT_EQ(tabs->GetSize(), misc::Vector<float>(400.f, 326.f));
    EXPECT_EQ(tabs->GetBackImage()->GetOffset(), misc::Vector<float>(0.f, 26.f));
    EXPECT_EQ(tabs->GetBackImage()->GetSize(), misc::Vector<float>(400.f, 300.f));
}

TEST_F(Tabs, AColumnOfTabsTakesTheWidestTab)
{
    const auto tabs = Loaded<CTabWidget>(
        "<tab_widget tab_template=\"left\"><named_object name=\"tabs\"><list><tab caption=\"123456789\"/>"
        "<tab caption=\"12345678901\"/><tab caption=\"1234567890\"/></list></named_object></tab_widget>");
    ASSERT_TRUE(tabs);
    for (int i = 0; i < 3; ++i) {
        // The widest caption has 11 glyphs, each 10 apart, giving 110. Every tab takes that width,
        // and each panel starts just right of the column.
        EXPECT_EQ(tabs->GetPanelTab(i)->GetSize().x, 110.f) << i;
        EXPECT_EQ(tabs->GetPanelContent(i)->GetOffset().x, 110.f) << i;
    }
}

TEST_F(Tabs, WithoutTabsTheCommonKeysAreNotRead)
{
    // A description without tabs is not read further. The id and offset set in code stay, there
    // are no panels, and the preferred size is 0 x 0.
    boost::intrusive_ptr<CTabWidget> kept(new CTabWidget(gui::WidgetId("keep"), 0, 0));
    kept->SetOffset(5.f, 6.f);
    Loaded<CTabWidget>("<tab_widget id=\"other\" x=\"50\" tab_template=\"top\"/>", kept);
    EXPECT_EQ(kept->GetId(), gui::WidgetId("keep"));
    EXPECT_EQ(kept->GetOffset(), misc::Vector<float>(5.f, 6.f));
    EXPECT_EQ(kept->EnumPanels(), 0);
    EXPECT_EQ(kept->GetPreferredSize(), misc::Vector<float>(0.f, 0.f));
}

// Rows of cells with fixed sizes: "w h flex" per cell, rows split by "|".
std::string Rows(const std::string& spec)
{
    // For example, "50 20 0|40 20 2" gives one row with a 50 x 20 cell of flex 0, then a row with
    // a 40 x 20 cell of flex 2.
    std::string xml = "<named_object name=\"rows\"><rows><row>";
    int w = 0, h = 0, flex = 0;
    size_t at = 0;
    while (at < spec.size()) {
        if (spec[at] == '|') {
            xml += "</row><row>";
            ++at;
            continue;
        }
        if (spec[at] == ' ') {
            ++at;
            continue;
        }
        int used = 0;
        // %n stores how many characters the three numbers used, so the scan resumes right after
        // them.
        std::sscanf(spec.c_str() + at, "%d %d %d%n", &w, &h, &flex, &used);
        xml += "<cell width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" flex=\"" +
               std::to_string(flex) + "\"/>";
        at += size_t(used);
    }
    return xml + "</row></rows></named_object>";
}

TEST_F(Tabs, TableColumnsShareTheirWidthByFlex)
{
    const auto table = Loaded<CTableWidget>("<table_widget table_template=\"plain\">" + Rows("50 20 0 80 20 1 40 20 2") +
                                            "</table_widget>");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetPreferredSize().x, 290.f) << "max(80 * 3 / 1, 40 * 3 / 2) + 50";
    // Of 300, the flex-0 column keeps its 50. The remaining 250 is split 1 : 2, giving 250 / 3 and
    // 500 / 3.
    table->SetSize(300.f, 20.f);
    EXPECT_FLOAT_EQ(table->GetColumnWidths()[0], 50.f);
    EXPECT_FLOAT_EQ(table->GetColumnWidths()[1], 250.f / 3.f);
    EXPECT_FLOAT_EQ(table->GetColumnWidths()[2], 500.f / 3.f);

    const auto scrolled = Loaded<CTableWidget>("<table_widget table_template=\"scrolled\" table_height=\"1\">" +
                                               Rows("50 20 0 80 20 1 40 20 2|50 20 0 80 20 1 40 20 2") +
                                               "</table_widget>");
    ASSERT_TRUE(scrolled);
    // Two rows with a table_height of 1 need the scroll bar. Its width of 16 matches the "track16"
    // image.
    ASSERT_FALSE(scrolled->GetScroll()->HasFlags(CBaseWidget::FlagDisabled));
    EXPECT_EQ(scrolled->GetScroll()->GetSize().x, 16.f);
    scrolled->SetSize(300.f, 20.f);
    // The bar's 16 leaves 284. After the fixed 50, the remaining 234 is split 1 : 2, giving 78 and
    // 156.
    EXPECT_FLOAT_EQ(scrolled->GetColumnWidths()[1], 78.f);
    EXPECT_FLOAT_EQ(scrolled->GetColumnWidths()[2], 156.f);
}

TEST_F(Tabs, TableWithATitleScrollsTheRowsBelowIt)
{
    const std::string five = Rows("60 20 0|60 20 0|60 20 0|60 20 0|60 20 0");
    const auto table = Loaded<CTableWidget>(
        "<table_widget table_template=\"scrolled\" table_height=\"3\" has_title=\"true\">" + five +
        "</table_widget>");
    ASSERT_TRUE(table);
    // Three rows of 20, title included, give a height of 60.
    EXPECT_EQ(table->GetSize().y, 60.f);
    gui::CScrollWidget* bar = table->GetScroll();
    // The four body rows are 80 high and 40 of that shows. The bar sits just below the 20-high
    // title and spans the 40 visible.
    EXPECT_EQ(bar->GetMaxValue(), 80.f);
    EXPECT_EQ(bar->GetPageSize(), 40.f);
    EXPECT_EQ(bar->GetMouseWheelK(), 8.f);
    EXPECT_EQ(bar->GetOffset().y, 20.f);
    EXPECT_EQ(bar->GetSize().y, 40.f);
    bar->SetValue(15.f);
    // At a scroll of 15, the title stays at 0 and the body rows move up by 15: 20 - 15 = 5, then
    // 25, 45 and 65.
    const float y[] = {0.f, 5.f, 25.f, 45.f, 65.f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table->GetCell(i, 0)->GetOffset().y, y[i]) << i;
    EXPECT_EQ(table->GetCell(0, 0)->GetLayer(), int(gui::CWidget::LayerAlwaysOnTop)) << "the title lies in front";

    // A table_height of 0, or one not below the row count, shows all five rows at 100 high and
    // hides and disables the bar.
    for (const char* height : {"0", "5"}) {
        const auto all = Loaded<CTableWidget>("<table_widget table_template=\"scrolled\" table_height=\"" +
                                              std::string(height) + "\">" + five + "</table_widget>");
        EXPECT_EQ(all->GetSize().y, 100.f) << height;
        EXPECT_TRUE(all->GetScroll()->HasFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled)) << height;
    }
}

TEST_F(Tabs, TableRowSelectionFillersAndClearing)
{
    const auto table = Loaded<CTableWidget>(
        "<table_widget id=\"t\" table_template=\"plain\" has_title=\"true\">" +
        Rows("30 20 0 30 20 0 30 20 0|30 20 0 30 20 0 30 20 0|30 20 0 30 20 0 30 20 0|30 20 0 30 20 0") +
        "</table_widget>");
    ASSERT_TRUE(table);
    const graphics::CTexture* selection = graphics::CImage("sel").GetTexture();
    const graphics::CTexture* normal = graphics::CImage("cellback").GetTexture();
    ASSERT_NE(selection, nullptr);
    window->events.clear();
    // Row 0 is the title, and -1 and 4 lie outside rows 0 to 3, so none of these selects anything.
    for (int row : {0, -1, 4})
        table->SelectRow(row);
    EXPECT_EQ(table->GetSelectedRow(), -1) << "the title row and rows out of range";
    table->SelectRow(2);
    EXPECT_EQ(table->GetSelectedRow(), 2);
    EXPECT_EQ(table->GetCellBack(2, 1)->GetImage().GetTexture(), selection);
    EXPECT_EQ(window->events, (std::vector<std::string>{"row_selected t"})) << "without \"enable_selection\" too";
    // Selecting the row that is already selected sends no second event.
    table->SelectRow(2);
    EXPECT_EQ(window->events.size(), 1u);
    // The last row has two cells; its third column is a filler with no cell.
    EXPECT_EQ(table->GetCell(3, 2), nullptr) << "a filler cell";
    table->SelectRow(3);
    EXPECT_EQ(table->GetCellBack(2, 1)->GetImage().GetTexture(), normal);
    EXPECT_EQ(table->GetCellBack(3, 1)->GetImage().GetTexture(), selection);
    // The press at (45, 50) lies in row 2, yet the selection stays on 3, since "enable_selection"
    // is absent.
    EXPECT_FALSE(table->OnMouseDown({45, 50}, 0, 0, false)) << "no selection by press, nothing in the cell";
    EXPECT_EQ(table->GetSelectedRow(), 3);

    window->events.clear();
    table->OnDoubleClick({45, 50}, 0, false);
    // The double click at y 10 falls in the title row and sends nothing.
    table->OnDoubleClick({45, 10}, 0, false);
    EXPECT_EQ(window->events, (std::vector<std::string>{"table_double_click t"})) << "not in the title row";

    // Index 9 is out of range and is ignored. Removing row 3 leaves three rows of three columns.
    table->RemoveRow(9);
    table->RemoveRow(3);
    EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(3, 3));
    table->SelectRow(1) ;
    EXPECT_EQ(table->GetSelectedRow(), 1) << "the removed selected row is never reached";
    // Restoring stored row 3 brings the count back to 4 after FitCells. Stored row 7 adds nothing.
    table->LoadStoredRow(3);
    table->LoadStoredRow(7);
    table->FitCells();
    EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(3, 4));

    // The 150-wide "lines" image is split into parts 10 wide, each cut 1 in from both sides. Part
    // 0 therefore reads x 1, width 8, and part 14 reads x 141.
    const graphics::CImage& first = table->GetLinePart(0);
    const graphics::CImage& last = table->GetLinePart(14);
    EXPECT_EQ(first.GetSourceRect(), misc::Rect<short>(1, 0, 8, 4));
    EXPECT_EQ(last.GetSourceRect(), misc::Rect<short>(141, 0, 8, 4));

    table->ClearTable();
    EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(0, 0));
    EXPECT_EQ(table->GetSelectedRow(), -1);
}

TEST_F(Tabs, TableStoredRowsOutliveTheTemplatesAndNarrowLinesAreNone)
{
    boost::intrusive_ptr<CTableWidget> table(new CTableWidget(gui::WidgetId("t"), 0, 0));
    {
        const Description d("<d><t><table_template id=\"n\" lines_image=\"narrow\"/></t><table_widget "
                             "table_template=\"n\">" + Rows("30 20 0|40 20 0") + "</table_widget></d>");
        // The description goes out of scope at the end of this block, so anything read later must
        // have been stored by the table.
        table->Load(d.Element().GetChild("table_widget"), d.Element().GetChild("t"));
    }
    for (int k = 0; k < CTableWidget::kLineParts; ++k)
        EXPECT_EQ(table->GetLinePart(k).GetTexture(), nullptr) << "44 / 15 leaves no room inside a part: " << k;
    table->LoadStoredRow(1);
    table->FitCells();
    // The count reads columns first: one column and the three rows, two loaded and one restored.
    // The column takes its widest cell, 40.
    EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(1, 3)) << "the description and its templates are gone";
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{40.f}));
}

TEST_F(Tabs, APressOnACellReachesItsWidgetsAndSelectsWhenEnabled)
{
    const auto table = Loaded<CTableWidget>(
        "<table_widget id=\"t\" table_template=\"plain\" enable_selection=\"true\"><named_object name=\"rows\">"
        "<rows><row><cell><button_widget id=\"b\" button_template=\"tab80\"/></cell></row>"
        "<row><cell><button_widget id=\"c\" button_template=\"tab80\"/></cell></row></rows></named_object>"
        "</table_widget>");
    ASSERT_TRUE(table);
    // Each row is as high as its button, 30.
    EXPECT_EQ(table->GetRowHeights(), (std::vector<float>{30.f, 30.f}));
    window->events.clear();
    // y 40 falls in the second row, on button "c". The row is selected because "enable_selection"
    // is true, and "row_selected" is sent before the button's "pressed".
    EXPECT_TRUE(table->OnMouseDown({10, 40}, 0, 0, false));
    table->OnMouseUp({10, 40}, 0, 0, false);
    EXPECT_EQ(table->GetSelectedRow(), 1);
    EXPECT_EQ(window->events, (std::vector<std::string>{"row_selected t", "pressed c"}));
}

} // namespace
