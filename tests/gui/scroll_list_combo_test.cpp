/*
 * Drives the scroll bar, the list and the combo box through their value, layout and mouse rules on
 * the recording device, loading them from the templates in kTemplates with the suite's named
 * images. Each test's fixture holds the described-widget loader, an EventWindow that records
 * events as "name id" text, and a HeardSounds record of sound names, so a test checks both state
 * and the events and sounds each call produced. The image sizes set the pixel numbers used
 * throughout: a 16-wide track of 100, 16-high arrows, a 120 by 60 list background, 20-high combo
 * parts.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "graphics/font.h"
#include "gui/button_widget.h"
#include "gui/combo_box_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/scroll_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "widget_resources.h"

// The scroll bar, the list and the combo box on the recording device, with images and the font
// "main" (12 pixels high) loaded as the game loads them.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CComboBoxWidget;
using gui::CListWidget;
using gui::CScrollWidget;
using qz::testing::Description;
using qz::testing::EventWindow;
using qz::testing::HeardSounds;

// Templates refer to one another by id: the combo takes its button, label and list from "open",
// "field" and "plain", the "scrolled" list embeds scroll template "v", and the "inset" list
// carries insets 10, 8, 4 and 2 for left, top, right and bottom.
const char* const kTemplates =
    "<t><scroll_template id=\"v\" vertical=\"true\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
    "bottom_image=\"arrow\" sound_on_set_value=\"page\" sound_on_button_press=\"step\" "
    "sound_on_drag_and_drop=\"drag\"/>"
    "<list_template id=\"plain\" font=\"main\" background=\"listback\"/>"
    "<list_template id=\"scrolled\" font=\"main\" background=\"listback\" scroll_template=\"v\" "
    "sound_on_select=\"pick\" color_text_normal=\"#255 255 255 255\" color_text_selected=\"#255 255 0 0\" "
    "color_text_over=\"#255 0 255 0\" color_selection=\"#255 0 0 255\"/>"
    "<list_template id=\"inset\" font=\"main\" background=\"listback\"><named_object name=\"insets\">"
    "<i left=\"10\" top=\"8\" right=\"4\" bottom=\"2\"/></named_object></list_template>"
    "<button_template id=\"open\" image=\"open\"/>"
    "<label_template id=\"field\" font=\"main\"/>"
    "<combobox_template id=\"c\" sound_on_open=\"open\" sound_on_select=\"chosen\" button_template=\"open\" "
    "label_template=\"field\" back_image=\"field\" list_template=\"plain\"/></t>";

struct Widgets : ::testing::Test {
    // Runs once for the whole suite; each entry gives an image name, width, height and colour.
    static void SetUpTestSuite()
    {
        qz::testing::RecordingWidgetSuite::SetUp("qz_scroll_list_",
                                                 {{"track", 16, 100, 0xFFFFFFFFu},
                                                  {"thumb", 64, 10, 0xFFFFFFFFu},
                                                  {"arrow", 64, 16, 0xFFFFFFFFu},
                                                  {"listback", 120, 60, 0xFFFFFFFFu},
                                                  {"open", 80, 20, 0xFFFFFFFFu},
                                                  {"field", 100, 20, 0xFFFFFFFFu}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    // Loads the element through the described loader, into w when one is given; tests assert the
    // result before using it.
    template <class W>
    boost::intrusive_ptr<W> Loaded(const std::string& element, boost::intrusive_ptr<W> w = nullptr)
    {
        w = described.Load<W>(element, w);
        return w;
    }
    // Counts exact matches among the recorded events, so a repeated event counts each time.
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : window->events)
            n += e == event;
        return n;
    }

    qz::testing::DescribedWidgets described{kTemplates};
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    HeardSounds sounds;
};


// Values clamp to 0 through max minus page: -5 gives 0, and with max 10 and page 4 the 9 becomes
// 6. Raising the maximum to 20 scales 6 to 12; a lower maximum cuts the page, the maximum is at
// least 1, and the page ranges from 1 to the maximum. Only SetValue posts events here.
TEST_F(Widgets, ScrollBarValueRules)
{
    // Built directly from four empty images as a vertical bar named "bar"; adding it to the window
    // lets its events reach the record.
    boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget(graphics::CImage(), graphics::CImage(),
                                                              graphics::CImage(), graphics::CImage(), true,
                                                              gui::WidgetId("bar"), 0, 0));
    window->AddWidget(bar);
    bar->SetValue(-5.f);
    EXPECT_EQ(bar->GetValue(), 0.f);
    bar->SetMaxValue(10.f);
    bar->SetPageSize(4.f);
    bar->SetValue(9.f);
    EXPECT_EQ(bar->GetValue(), 6.f);
    bar->SetValue(6.f);
    EXPECT_EQ(Count("value_changed bar"), 3) << "every call, also one that keeps the value";

    window->events.clear();
    bar->SetMaxValue(20.f);
    EXPECT_EQ(bar->GetValue(), 12.f) << "the value keeps its proportion, unclamped";
    EXPECT_EQ(bar->GetPageSize(), 4.f);
    EXPECT_TRUE(window->events.empty());
    bar->SetMaxValue(3.f);
    EXPECT_EQ(bar->GetPageSize(), 3.f) << "the page never exceeds the maximum";
    bar->SetMaxValue(0.5f);
    EXPECT_EQ(bar->GetMaxValue(), 1.f);
    bar->SetMaxValue(10.f);
    bar->SetPageSize(0.f);
    EXPECT_EQ(bar->GetPageSize(), 1.f);
    bar->SetPageSize(50.f);
    EXPECT_EQ(bar->GetPageSize(), 10.f);
    EXPECT_TRUE(window->events.empty());
}

TEST_F(Widgets, ScrollBarThumbAndSize)
{
    // Loaded, the bar is 16 wide and 16 + 100 + 16 = 132 high, with a thumb of 100 * 3 / 10 = 30;
    // resizing to 133 gives a track of 101 and a thumb of ceil(101 * 0.3) = 31, and at 200 high
    // the bottom arrow sits at 200 - 16 = 184.
    const auto bar = Loaded<CScrollWidget>("<scroll_widget scroll_template=\"v\" max_value=\"10\" page_size=\"3\"/>");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetSize(), misc::Vector<float>(16.f, 132.f)) << "arrows of 16 around a track of 100";
    EXPECT_EQ(bar->GetThumb()->GetSize().y, 30.f);
    bar->SetSize(40.f, 133.f);
    EXPECT_EQ(bar->GetSize(), misc::Vector<float>(16.f, 133.f)) << "a vertical bar keeps its width";
    EXPECT_EQ(bar->GetBack()->GetSize().y, 101.f);
    EXPECT_EQ(bar->GetThumb()->GetSize().y, 31.f) << "ceil(30.3)";
    bar->SetSize(40.f, 200.f);
    EXPECT_EQ(bar->GetSize(), misc::Vector<float>(16.f, 200.f));
    EXPECT_EQ(bar->GetBottomButton()->GetOffset().y, 184.f) << "the bottom arrow stays at the end";
    // A page of 50 is cut to the maximum of 10, so the thumb spans the whole track.
    bar->SetPageSize(50.f);
    EXPECT_EQ(bar->GetThumb()->GetSize().y, bar->GetBack()->GetSize().y) << "a full page fills the track";
}

TEST_F(Widgets, ScrollBarPressesArrowsWheelAndDrag)
{
    const auto bar = Loaded<CScrollWidget>(
        "<scroll_widget id=\"bar\" scroll_template=\"v\" max_value=\"10\" page_size=\"3\" mouse_wheel_k=\"3\"/>");
    ASSERT_TRUE(bar);
    window->AddWidget(bar);
    // Track from y 16 to 116; the thumb is 30 long at 16 + 10 * value.
    EXPECT_TRUE(bar->OnMouseDown({8, 80}, 0, 0, false));
    EXPECT_EQ(bar->GetValue(), 3.f) << "below the thumb: one page on";
    bar->SetValue(6.f);
    EXPECT_TRUE(bar->OnMouseDown({8, 30}, 0, 0, false));
    EXPECT_EQ(bar->GetValue(), 3.f) << "above the thumb: one page back";
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"page", "page"}));
    bar->SetValue(6.f);
    EXPECT_FALSE(bar->OnMouseDown({0, 50}, 0, 0, false)) << "the track's border is not on it";
    EXPECT_FALSE(bar->OnMouseDown({8, 300}, 0, 0, false));
    EXPECT_EQ(bar->GetValue(), 6.f);

    sounds.names.clear();
    // The top arrow spans 0 to 16 and the bottom one 116 to 132; each release steps the value by 1
    // and plays "step".
    bar->OnMouseDown({8, 8}, 0, 0, false);
    EXPECT_EQ(bar->GetValue(), 6.f) << "an arrow acts on the release";
    bar->OnMouseUp({8, 8}, 0, 0, false);
    EXPECT_EQ(bar->GetValue(), 5.f);
    bar->OnMouseDown({8, 124}, 0, 0, false);
    bar->OnMouseUp({8, 124}, 0, 0, false);
    EXPECT_EQ(bar->GetValue(), 6.f);
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"step", "step"}));

    // With mouse_wheel_k 3 a delta of 1 takes 6 to 3; two more reach 0, and the last is still
    // reported as handled.
    EXPECT_TRUE(bar->OnMouseWheel({8, 50}, 1, 0, false));
    EXPECT_EQ(bar->GetValue(), 3.f);
    EXPECT_TRUE(bar->OnMouseWheel({8, 50}, 1, 0, true));
    EXPECT_TRUE(bar->OnMouseWheel({8, 50}, 1, 0, true)) << "consumed even at 0";
    EXPECT_EQ(bar->GetValue(), 0.f);

    sounds.names.clear();
    bar->SetValue(6.f);
    // The drag keeps the press's distance of 4 from the thumb's top (80 - 76): a move to 56 puts
    // the thumb top at 52, 36 into the track, and the 70 pixels of travel (100 - 30) map to the 7
    // values of range (10 - 3), giving 3.6.
    EXPECT_TRUE(bar->OnMouseDown({8, 80}, 0, 0, false)) << "on the thumb (76 to 106)";
    EXPECT_EQ(bar->GetValue(), 6.f);
    EXPECT_TRUE(bar->OnMouseMove({8, 56}, 0, true));
    EXPECT_FLOAT_EQ(bar->GetValue(), 3.6f) << "(56 - 4 - 16) * 7 / 70";
    bar->OnMouseUp({8, 56}, 0, 0, false);
    // Once released, a move is not taken; the press, move and release played two "drag" sounds in
    // all.
    EXPECT_FALSE(bar->OnMouseMove({8, 90}, 0, true)) << "the drag ended";
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"drag", "drag"}));
}

// Builds a list without templates: background "listback", an optional unnamed vertical bar from
// the suite's images, the given font and id "list".
boost::intrusive_ptr<CListWidget> ConstructedList(graphics::CFont* font, bool withBar)
{
    boost::intrusive_ptr<CScrollWidget> bar;
    if (withBar)
        bar = new CScrollWidget(graphics::CImage("track"), graphics::CImage("thumb"), graphics::CImage("arrow"),
                                graphics::CImage("arrow"), true, gui::WidgetId(), 0, 0);
    return new CListWidget(graphics::CImage("listback"), bar, font, gui::WidgetId("list"), 0, 0);
}

graphics::CFont* MainFont()
{
    return core::CFontManager::Instance().GetItem("main");
}

TEST_F(Widgets, ListColoursAndTheScrollBarsRange)
{
    const auto loaded = Loaded<CListWidget>(
        "<list_widget list_template=\"plain\"><named_object name=\"strings\"><s><string text=\"a\"/><string text=\"b\"/>"
        "</s></named_object></list_widget>");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->EnumLines(), 2u);
    EXPECT_EQ(loaded->GetSelectedLine(), 0) << "an absent \"selected\" reads as 0";
    EXPECT_EQ(loaded->GetLineLabel(1)->GetColor(), graphics::Color(0u)) << "no colour keys: transparent black";
    const auto made = ConstructedList(MainFont(), true);
    made->AddLine(u"a");
    made->AddLine(u"b");
    made->SelectLine(1, false);
    EXPECT_EQ(made->GetLineLabel(0)->GetColor(), graphics::Color(255, 255, 255, 255)) << "a constructed list: white";

    const auto list = Loaded<CListWidget>("<list_widget id=\"list\" list_template=\"scrolled\"/>");
    ASSERT_TRUE(list);
    window->AddWidget(list);
    for (const char16_t* line : {u"1", u"2", u"3", u"4", u"5"})
        list->AddLine(line);
    CScrollWidget* bar = list->GetScroll();
    ASSERT_NE(bar, nullptr);
    // With 12-pixel lines, 60 high holds exactly 5 rows for 5 lines: the bar shows, its thumb
    // fills the track, and the background keeps 136 - 16 = 120. At 66 there is room for 5.5 rows,
    // so the bar hides and the background takes all 136.
    list->SetSize(136.f, 60.f);
    EXPECT_FALSE(bar->HasFlags(CBaseWidget::FlagHidden)) << "5 lines filling 5 rows exactly";
    EXPECT_EQ(bar->GetThumb()->GetSize().y, bar->GetBack()->GetSize().y);
    EXPECT_EQ(list->GetBack()->GetSize().x, 120.f);
    list->SetSize(136.f, 66.f);
    EXPECT_TRUE(bar->HasFlags(CBaseWidget::FlagHidden)) << "room for 5.5";
    EXPECT_EQ(list->GetBack()->GetSize().x, 136.f);

    list->SetSize(136.f, 36.f);
    window->events.clear();
    bar->SetValue(2.f);
    EXPECT_EQ(list->GetLineLabel(0)->GetOffset().y, -24.f) << "the lines follow the bar's value";
    EXPECT_EQ(window->events, (std::vector<std::string>{"value_changed scrolled"}))
        << "the bar passes its event on; it took its id from the style node the list handed it";
    EXPECT_FALSE(list->OnMouseDown({160, 10}, 0, 0, false)) << "right of the background, not the bar's";
}

TEST_F(Widgets, ListSelectionByClickAndByRemoval)
{
    const auto list = Loaded<CListWidget>(
        "<list_widget id=\"list\" list_template=\"scrolled\" selected=\"-1\"><named_object name=\"strings\"><s>"
        "<string text=\"zero\"/><string text=\"one\"/><string text=\"two\"/><string text=\"three\"/>"
        "</s></named_object></list_widget>");
    ASSERT_TRUE(list);
    window->AddWidget(list);
    EXPECT_EQ(list->GetSelectedLine(), -1);
    EXPECT_TRUE(list->OnMouseDown({10, 13}, 0, 0, false)) << "line 1 (12 to 24)";
    EXPECT_TRUE(list->OnMouseDown({10, 13}, 0, 0, false));
    EXPECT_EQ(list->GetSelectedLine(), 1);
    EXPECT_EQ(Count("line_selected list"), 2) << "the selected line clicked again fires again";
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"pick", "pick"}));
    EXPECT_TRUE(list->OnMouseDown({10, 200}, 0, 0, false)) << "a press on no line is taken";
    EXPECT_EQ(list->GetSelectedLine(), 1);

    list->OnMouseMove({10, 14}, 0, false);
    EXPECT_EQ(list->GetLineLabel(1)->GetColor(), graphics::Color(255, 0, 255, 0)) << "over beats selected";
    list->OnMouseMove({300, 300}, 0, true);
    EXPECT_EQ(list->GetLineLabel(1)->GetColor(), graphics::Color(255, 255, 0, 0));

    window->events.clear();
    // Removing a line above the selection moves the index from 1 to 0 and removing the selected
    // line leaves -1, each posting line_selected; an index past the end removes nothing.
    list->RemoveLine(0);
    EXPECT_EQ(list->GetSelectedLine(), 0) << "a line above the selection went";
    EXPECT_EQ(list->GetLine(0), u"one");
    list->RemoveLine(0);
    EXPECT_EQ(list->GetSelectedLine(), -1);
    EXPECT_EQ(Count("line_selected list"), 2);
    list->RemoveLine(7);
    EXPECT_EQ(list->EnumLines(), 2u);

    // ClearLines keeps index 1, which reads as an empty line until two new lines make it name "y"
    // again.
    list->SelectLine(1, false);
    list->ClearLines();
    EXPECT_EQ(list->GetSelectedLine(), 1) << "ClearLines keeps the index";
    EXPECT_EQ(list->GetLine(1), u"");
    list->AddLine(u"x");
    list->AddLine(u"y");
    list->OnMouseMove({300, 300}, 0, true);
    EXPECT_EQ(list->GetLineLabel(1)->GetColor(), graphics::Color(255, 255, 0, 0)) << "the index names a line again";
    // SelectLine ignores an index past the last line but stores a negative one as given, which
    // then selects no line.
    list->SelectLine(5, true);
    EXPECT_EQ(list->GetSelectedLine(), 1) << "past the last line: ignored";
    list->SelectLine(-7, false);
    EXPECT_EQ(list->GetSelectedLine(), -7) << "stored as given";
    EXPECT_EQ(list->GetLineLabel(0)->GetColor(), graphics::Color(255, 255, 255, 255)) << "and names no line";

    // FindLine gives the matching line's index, or 0xFFFFFFFF when none matches; SetListHeight
    // leaves the height at 5 for zero or negative input.
    EXPECT_EQ(list->FindLine(u"nothing"), 0xFFFFFFFFu);
    EXPECT_EQ(list->FindLine(u"y"), 1u);
    list->SetListHeight(0);
    EXPECT_EQ(list->GetListHeight(), 5);
    list->SetListHeight(-3);
    EXPECT_EQ(list->GetListHeight(), 5);
}

// The lines lie below the top inset already (line i from 8 + 12 i): a press is tested against
// them where it is.
TEST_F(Widgets, AListWithInsetsSelectsTheLineUnderThePress)
{
    const auto list = Loaded<CListWidget>(
        "<list_widget id=\"list\" list_template=\"inset\" selected=\"-1\"><named_object name=\"strings\"><s>"
        "<string text=\"zero\"/><string text=\"one\"/><string text=\"two\"/></s></named_object></list_widget>");
    ASSERT_TRUE(list);
    window->AddWidget(list);
    ASSERT_EQ(list->GetLineLabel(1)->GetOffset().y, 20.f);
    list->SetListColors(CListWidget::ListColorTextOver, graphics::Color(255, 0, 255, 0));
    const struct {
        int y, line;
    } rows[] = {{9, 0}, {19, 0}, {21, 1}, {33, 2}, {43, 2}};
    for (const auto& r : rows) {
        // Resetting to -1 first makes each check see the choice of its own press.
        list->SelectLine(-1, false);
        EXPECT_TRUE(list->OnMouseDown({60, r.y}, 0, 0, false));
        EXPECT_EQ(list->GetSelectedLine(), r.line) << "a press at y " << r.y;
        list->OnMouseMove({60, r.y}, 0, false);
        EXPECT_EQ(list->GetLineLabel(r.line)->GetColor(), list->GetListColor(CListWidget::ListColorTextOver))
            << "the line under the pointer at y " << r.y;
    }
}

TEST_F(Widgets, AListWithoutLineHeightLaysOutNoScrollRange)
{
    graphics::CFont empty; // PixHeight 0
    const auto list = ConstructedList(&empty, true);
    for (int i = 0; i < 3; ++i)
        list->AddLine(u"a");
    // With a line height of 0 no rows are counted: the bar stays hidden and keeps a maximum of 1,
    // the lowest the bar allows.
    list->SetSize(100.f, 50.f);
    EXPECT_TRUE(list->GetScroll()->HasFlags(CBaseWidget::FlagHidden));
    EXPECT_EQ(list->GetScroll()->GetMaxValue(), 1.f);
}

TEST_F(Widgets, ComboBoxOpensChoosesAndCloses)
{
    const auto combo = Loaded<CComboBoxWidget>(
        "<combobox_widget id=\"combo\" combobox_template=\"c\" list_height=\"3\"><named_object name=\"strings\"><s>"
        "<string text=\"Easy\"/><string text=\"Hard\"/></s></named_object></combobox_widget>");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetSelectedLine(), 0);
    EXPECT_EQ(combo->GetLabel()->GetText(), u"Easy") << "line 0 chosen and shown";
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetSize(), misc::Vector<float>(140.f, 20.f)) << "the list's 120 and the button's 20";
    // The ids are set after loading so the recorded events read "combo" and "list"; the manager
    // takes the window as its main window and is updated once before the presses.
    combo->SetId(gui::WidgetId("combo"));
    combo->GetList()->SetId(gui::WidgetId("list"));
    window->SetSize(400.f, 300.f);
    window->AddWidget(combo);
    gui::CWidgetManager manager;
    manager.SetMainWindow(window);
    manager.Update();

    // A click on the closed field opens the list, grows the combo to the field's 20 plus the list
    // background's 60, plays "open" and posts list_showed; a second click closes it without a
    // sound.
    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    EXPECT_TRUE(combo->IsListShown());
    EXPECT_EQ(combo->GetSize().y, 20.f + 60.f) << "the button and the list (its background's height)";
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"open"}));
    EXPECT_EQ(window->events, (std::vector<std::string>{"list_showed combo"}));
    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(sounds.names.size(), 1u) << "closing plays nothing";

    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    sounds.names.clear();
    window->events.clear();
    manager.OnMouseDown({10, 20 + 12 + 5}, 0, 0);
    manager.OnMouseUp({10, 20 + 12 + 5}, 0, 0);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetSelectedLine(), 1);
    EXPECT_EQ(combo->GetLabel()->GetText(), u"Hard");
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"chosen"}));
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected list", "line_selected combo"}));

    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    ASSERT_TRUE(combo->IsListShown());
    // A press outside the combo closes the open list on the down event alone.
    manager.OnMouseDown({300, 250}, 0, 0);
    EXPECT_FALSE(combo->IsListShown()) << "a press elsewhere closes it in the broadcast pass";
    manager.Shutdown();
}

TEST_F(Widgets, ComboBoxSelectionClearingAndMissingParts)
{
    const auto combo = Loaded<CComboBoxWidget>(
        "<combobox_widget id=\"combo\" combobox_template=\"c\" selected=\"1\"><named_object name=\"strings\"><s>"
        "<string text=\"a\"/><string text=\"b\"/><string text=\"c\"/></s></named_object></combobox_widget>");
    ASSERT_TRUE(combo);
    combo->SetId(gui::WidgetId("combo"));
    combo->GetList()->SetId(gui::WidgetId("list"));
    window->AddWidget(combo);
    EXPECT_EQ(combo->GetLabel()->GetText(), u"b");
    // SelectLine with false closes the list and shows the line without events; with true the
    // list's and then the combo's line_selected follow.
    combo->ShowList(true);
    window->events.clear();
    combo->SelectLine(2, false);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetLabel()->GetText(), u"c");
    EXPECT_TRUE(window->events.empty());
    combo->SelectLine(0, true);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected list", "line_selected combo"}));
    combo->ShowList(true);
    window->events.clear();
    combo->SelectLine(9, false);
    EXPECT_EQ(combo->GetSelectedLine(), 0);
    EXPECT_FALSE(combo->IsListShown()) << "out of range: closed, the choice shown again";
    EXPECT_EQ(combo->GetLabel()->GetText(), u"a");
    combo->SelectLine(9, true);
    EXPECT_TRUE(window->events.empty());
    // ClearLines empties the label, keeps index 0 and posts only the combo's event.
    combo->ClearLines();
    EXPECT_EQ(combo->GetLabel()->GetText(), u"");
    EXPECT_EQ(combo->GetSelectedLine(), 0);
    EXPECT_EQ(window->events, (std::vector<std::string>{"line_selected combo"}));

    // Without a parent, choosing still works; without Load, nothing reaches a missing part.
    const auto orphan = Loaded<CComboBoxWidget>(
        "<combobox_widget combobox_template=\"c\"><named_object name=\"strings\"><s><string text=\"a\"/>"
        "<string text=\"b\"/></s></named_object></combobox_widget>");
    orphan->ShowList(true);
    orphan->SelectLine(1, true);
    EXPECT_EQ(orphan->GetLabel()->GetText(), u"b");
    EXPECT_FALSE(orphan->IsListShown());
    // Built without Load, the bare combo runs adding, selecting, clearing, showing and resizing,
    // keeps a zero preferred size and does not take a press.
    boost::intrusive_ptr<CComboBoxWidget> bare(new CComboBoxWidget(gui::WidgetId("bare"), 0, 0));
    bare->AddLine(u"x");
    bare->SelectLine(0, false);
    bare->ClearLines();
    bare->ShowList(true);
    bare->SetSize(50.f, 50.f);
    EXPECT_EQ(bare->GetPreferredSize(), misc::Vector<float>(0.f, 0.f));
    EXPECT_FALSE(bare->OnMouseDown({5, 5}, 0, 0, false));
    bare->ShowList(false);
}

} // namespace
