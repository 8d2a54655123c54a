// The edit box and the list drawn on the OpenGL device and read back, and the edit box's clipboard
// keys on the display's clipboard.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

#include "../graphics/device_test_helpers.h"
#include "graphics/font.h"
#include "gui/edit_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/scroll_widget.h"
#include "gui/table_widget.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "platforms/sdl/clipboard.h"
#include "widget_resources.h"

namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CEditWidget;
using qz::testing::Description;

// Opaque ARGB colours that fill the generated images. kBlack is what a probe reads where nothing
// was drawn, as the checks outside each widget expect.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                   kBlue = 0xFF0000FFu, kGrey = 0xFF404040u;
// The modifier bit for the Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A presses in the clipboard section.
constexpr int kCtrl = CBaseWidget::ControlPressed;

// Wraps NearArgb in a plain two-argument function so EXPECT_PRED2 can call it and print both
// colours when a probe fails.
bool Near(uint32_t got, uint32_t want)
{
    return qz::testing::NearArgb(got, want);
}

// Each test gets the standard widget factories, an open 200 by 100 GL window and the generated
// images. The ASSERTs in SetUp stop a test before its body runs when the window or the images
// fail.
struct TextWidgetsGL : ::testing::Test {
    void SetUp() override
    {
        gui::CWidgetManager::RegisterStandardWidgets();
        ASSERT_TRUE(window.Open());
        ASSERT_TRUE(resources.Load());
        // The key switch and the refused characters are static settings shared by every edit box.
        // They are reset here and again in TearDown because the clipboard section changes both,
        // and the switch decides whether the clipboard keys and Delete's copy work.
        CEditWidget::SetKeyOption(true);
        CEditWidget::SetRefusedChars(u"");
    }
    void TearDown() override
    {
        CEditWidget::SetKeyOption(true);
        CEditWidget::SetRefusedChars(u"");
        // Releases the device singleton after each test.
        graphics::CDirect3D::Instance()->Release(false);
    }

    // Solid images named by the templates below, each given as name, width, height and colour.
    // Their sizes set the sizes under test: editback gives the edit box its 120 by 60, the 16-wide
    // track takes 16 from a list line's width, caret is the 4-wide red bar, and lines draws the
    // table's green lines.
    qz::testing::WidgetResources resources{
        "qz_text_widgets_gl_", {{"editback", 120, 60, kGrey}, {"caret", 4, 12, kRed}, {"track", 16, 20, kWhite},
                                {"thumb", 64, 10, kWhite}, {"arrow", 64, 16, kWhite}, {"lines", 150, 4, kGreen},
                                {"cellback", 8, 8, kGrey}, {"titleback", 8, 8, kRed}, {"sel", 8, 8, kBlue}}};
    // Its 200 by 100 frame covers every probe in the test.
    qz::testing::GLRendererWindow window{200, 100};
};

// One test: the texture manager and the fonts are the process's and load once.
TEST_F(TextWidgetsGL, EditBoxAndListDrawnAndTheClipboardKeys)
{
    {
        SCOPED_TRACE("a focused multi-line edit box with a selection and its caret");
        // Colours are written as alpha, red, green and blue, as the probes show: selected text
        // reads blue and the selection green. The 4-pixel insets put the first glyph at x 4.
        const Description d("<d><t><edit_template id=\"e\" font=\"main\" back_image=\"editback\" cursor_image=\"caret\" "
                            "color_text=\"#255 255 255 255\" color_selected_text=\"#255 0 0 255\" "
                            "color_selection=\"#255 0 255 0\"><named_object name=\"insets\"><i left=\"4\" top=\"4\" "
                            "right=\"4\" bottom=\"4\"/></named_object></edit_template></t>"
                            "<edit_widget id=\"box\" edit_template=\"e\" multiline=\"true\"/></d>");
        boost::intrusive_ptr<qz::testing::EventWindow> root(new qz::testing::EventWindow);
        root->SetSize(200.f, 100.f);
        boost::intrusive_ptr<CEditWidget> box(dynamic_cast<CEditWidget*>(gui::CreateEditWidget()));
        // Load reads the widget element and looks its edit_template up among the children of the
        // templates element.
        box->Load(d.Element().GetChild("edit_widget"), d.Element().GetChild("t"));
        root->AddWidget(box);
        EXPECT_EQ(box->GetSize(), misc::Vector<float>(120.f, 60.f)) << "the background's size";
        box->SetText(u"AB\nCD");
        // In "AB\nCD" position 1 is before B and 5 is the end. The selection therefore covers B,
        // the line break, C and D, and the caret ends at 5.
        box->SelectText(1, 5);
        // Focus matters: after focus is cleared, the redraw shows neither the selection nor the
        // caret.
        root->SetChildFocused(box.get());
        ASSERT_EQ(box->GetCaretPos(), 5);

        // Glyphs are 10 apart with 8 pixels of ink; lines 14 apart from the top inset.
        qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
        // Worked numbers: A's ink runs from x 4 to 12 and B's from 14 to 22, so x 23 lies in the
        // selection past B. The second line is 14 lower, so C is probed at y 23. The 4-wide caret
        // is centred on x 24 after D, so it covers x 25.
        EXPECT_PRED2(Near, f.At(7, 9), kWhite) << "A: text colour";
        EXPECT_PRED2(Near, f.At(17, 9), kBlue) << "B: selected text";
        EXPECT_PRED2(Near, f.At(23, 9), kGreen) << "between B and the line break: selection";
        EXPECT_PRED2(Near, f.At(7, 23), kBlue) << "C on the second line";
        EXPECT_PRED2(Near, f.At(25, 24), kRed) << "the caret after D, under the text";
        // x 150 is past the box's 120-pixel width, so the window's black shows there.
        EXPECT_PRED2(Near, f.At(60, 45), kGrey) << "the background";
        EXPECT_PRED2(Near, f.At(150, 50), kBlack) << "nothing outside the box";

        root->SetChildFocused(nullptr);
        f = qz::testing::DrawTree(window, *root);
        EXPECT_PRED2(Near, f.At(17, 9), kWhite) << "unfocused: no selection";
        EXPECT_PRED2(Near, f.At(23, 9), kGrey);
        EXPECT_PRED2(Near, f.At(25, 24), kGrey) << "and no caret";
    }
    {
        SCOPED_TRACE("an edit box with insets keeps its caret inside the text area as it scrolls");
        // A left inset of 20 and a right inset of 4 leave a 96-wide text area from x 20 to 116.
        // The horizontal bar comes from the named horizontal_scroll object and its template h.
        const Description d("<d><t><scroll_template id=\"h\" vertical=\"false\" thumb_image=\"thumb\" back_image=\"track\" "
                            "top_image=\"arrow\" bottom_image=\"arrow\"/><edit_template id=\"e\" font=\"main\" "
                            "back_image=\"editback\" cursor_image=\"caret\"><named_object name=\"insets\"><i left=\"20\" "
                            "top=\"4\" right=\"4\" bottom=\"4\"/></named_object><named_object name=\"horizontal_scroll\">"
                            "<s scroll_template=\"h\"/></named_object></edit_template></t>"
                            "<edit_widget edit_template=\"e\" horz_scroll=\"true\"/></d>");
        boost::intrusive_ptr<CEditWidget> box(dynamic_cast<CEditWidget*>(gui::CreateEditWidget()));
        box->Load(d.Element().GetChild("edit_widget"), d.Element().GetChild("t"));
        ASSERT_NE(box->GetHorzScroll(), nullptr);
        ASSERT_EQ(box->GetTextRect().width, 96) << "120 wide, insets 20 and 4";
        // The caret image is 4 wide and centred on the caret point; glyphs are 10 apart.
        auto caretX = [&] { return int(box->GetCaret()->GetOffset().x) + 2; };
        // Sixteen glyphs take 160 pixels, more than the area's 96, so the text has to scroll for
        // the caret to stay inside.
        box->SetText(u"ABCDEFGHIJKLMNOP"); // 160 wide
        box->OnKeyDown(gui::QZ_END, 0, 0, false); // the bar knows the text's width by now
        // With the caret at the end, the text is scrolled so that its end sits at 20 + 96 = 116.
        EXPECT_EQ(caretX(), 116) << "the last glyph's end on the area's right edge";
        // Sixteen Left presses walk the caret from 16 down to 0, and each position is checked
        // against both edges of the area, x 20 and x 116.
        for (int pos = 15; pos >= 0; --pos) {
            box->OnKeyDown(gui::QZ_LEFT, 0, 0, false);
            ASSERT_EQ(box->GetCaretPos(), pos);
            EXPECT_GE(caretX(), 20) << "caret at " << pos << ": not under the left inset";
            EXPECT_LE(caretX(), 116) << "caret at " << pos;
        }
        // At position 0 the text is unscrolled: the caret sits on the left inset and the bar reads
        // 0.
        EXPECT_EQ(caretX(), 20);
        EXPECT_EQ(box->GetHorzScroll()->GetValue(), 0.f);
    }
    {
        SCOPED_TRACE("a list scrolled by its bar");
        // Six strings go into a list that will be 36 high. Lines are 12 high, so three fit and the
        // vertical bar shows. selected="2" picks the third string.
        const Description d(
            "<d><t><scroll_template id=\"v\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
            "bottom_image=\"arrow\"/><list_template id=\"l\" font=\"main\" scroll_template=\"v\" "
            "color_text_normal=\"#255 255 255 255\" color_text_selected=\"#255 0 0 255\" "
            "color_text_over=\"#255 255 0 0\" color_selection=\"#255 0 255 0\"/></t>"
            "<list_widget list_template=\"l\" selected=\"2\"><named_object name=\"strings\"><s><string text=\"0\"/>"
            "<string text=\"1\"/><string text=\"2\"/><string text=\"3\"/><string text=\"4\"/><string text=\"5\"/>"
            "</s></named_object></list_widget></d>");
        boost::intrusive_ptr<qz::testing::EventWindow> root(new qz::testing::EventWindow);
        root->SetSize(200.f, 100.f);
        boost::intrusive_ptr<gui::CListWidget> list(dynamic_cast<gui::CListWidget*>(gui::CreateListWidget()));
        list->Load(d.Element().GetChild("list_widget"), d.Element().GetChild("t"));
        root->AddWidget(list);
        list->SetSize(120.f, 36.f);
        ASSERT_NE(list->GetScroll(), nullptr);
        ASSERT_FALSE(list->GetScroll()->HasFlags(CBaseWidget::FlagHidden)) << "6 lines, room for 3";
        list->GetScroll()->SetValue(2.f);
        ASSERT_EQ(list->GetLineLabel(2)->GetOffset().y, 0.f);

        // Lines are 104 wide (the bar takes 16), text centred: ink from 47 to 55.
        const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
        EXPECT_PRED2(Near, f.At(20, 5), kGreen) << "the selected line's fill, at the top after scrolling";
        EXPECT_PRED2(Near, f.At(50, 5), kBlue) << "its text in the selected colour";
        EXPECT_PRED2(Near, f.At(50, 18), kWhite) << "the next line";
        EXPECT_PRED2(Near, f.At(50, 42), kBlack) << "line 5 lies below the list: clipped";
        EXPECT_PRED2(Near, f.At(110, 18), kWhite) << "the bar's track";
    }
    {
        SCOPED_TRACE("a list with insets: a press picks the line under it, the fill spans the text area");
        // Insets of 10, 8, 4 and 2 on a 120 by 50 list leave a text area from x 10 to 116, with
        // 12-high lines starting at y 8. selected="-1" starts with nothing selected.
        const Description d(
            "<d><t><list_template id=\"l\" font=\"main\" background=\"editback\" "
            "color_text_normal=\"#255 255 255 255\" color_text_selected=\"#255 0 0 255\" "
            "color_selection=\"#255 0 255 0\"><named_object name=\"insets\"><i left=\"10\" top=\"8\" right=\"4\" "
            "bottom=\"2\"/></named_object></list_template></t>"
            "<list_widget list_template=\"l\" selected=\"-1\"><named_object name=\"strings\"><s><string text=\"0\"/>"
            "<string text=\"1\"/><string text=\"2\"/></s></named_object></list_widget></d>");
        boost::intrusive_ptr<qz::testing::EventWindow> root(new qz::testing::EventWindow);
        root->SetSize(200.f, 100.f);
        boost::intrusive_ptr<gui::CListWidget> list(dynamic_cast<gui::CListWidget*>(gui::CreateListWidget()));
        list->Load(d.Element().GetChild("list_widget"), d.Element().GetChild("t"));
        root->AddWidget(list);
        list->SetSize(120.f, 50.f);
        // y 23 minus the top inset of 8 is 15, which falls inside the second 12-pixel line.
        EXPECT_TRUE(list->OnMouseDown({30, 23}, 0, 0, false)) << "line 1 lies from 20 to 32";
        ASSERT_EQ(list->GetSelectedLine(), 1);

        const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
        // The fill spans x 10 to 116, so x 12 and 113 are green while x 7 and 118 show the grey
        // background over the insets.
        EXPECT_PRED2(Near, f.At(12, 26), kGreen) << "the fill from the left inset";
        EXPECT_PRED2(Near, f.At(113, 26), kGreen) << "to the right inset";
        EXPECT_PRED2(Near, f.At(7, 26), kGrey) << "not over the left inset";
        EXPECT_PRED2(Near, f.At(118, 26), kGrey) << "nor the right one";
        EXPECT_PRED2(Near, f.At(30, 14), kGrey) << "line 0 is not selected";
        EXPECT_PRED2(Near, f.At(30, 38), kGrey) << "nor line 2";
    }
    {
        SCOPED_TRACE("a table with a title row, scrolled under its clip");
        // A title row of red cells comes first, then four rows of plain cells that take the
        // template's grey default. Every cell is 60 by 20.
        std::string rows = "<row><cell width=\"60\" height=\"20\" back_image=\"titleback\"/>"
                           "<cell width=\"60\" height=\"20\" back_image=\"titleback\"/></row>";
        for (int i = 0; i < 4; ++i)
            rows += "<row><cell width=\"60\" height=\"20\"/><cell width=\"60\" height=\"20\"/></row>";
        // table_height="3" shows three rows of 20, so the table is 60 high. It is 136 wide: two
        // 60-pixel columns plus the 16-wide bar.
        const Description d(
            "<d><t><scroll_template id=\"v\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
            "bottom_image=\"arrow\"/><table_template id=\"tt\" lines_image=\"lines\" scroll_template=\"v\" "
            "default_back_image=\"cellback\" default_selection_back=\"sel\"/></t>"
            "<table_widget table_template=\"tt\" table_height=\"3\" has_title=\"true\"><named_object name=\"rows\">"
            "<rows>" + rows + "</rows></named_object></table_widget></d>");
        boost::intrusive_ptr<qz::testing::EventWindow> root(new qz::testing::EventWindow);
        root->SetSize(200.f, 100.f);
        boost::intrusive_ptr<gui::CTableWidget> table(dynamic_cast<gui::CTableWidget*>(gui::CreateTableWidget()));
        table->Load(d.Element().GetChild("table_widget"), d.Element().GetChild("t"));
        root->AddWidget(table);
        ASSERT_EQ(table->GetSize(), misc::Vector<float>(136.f, 60.f));
        // Row numbers count the title row as row 0, so row 2 is the second plain row, drawn with
        // the blue selection background.
        table->SelectRow(2);
        // This bar counts in pixels: a value of 15 moves the rows up 15. Row 1 then spans y 5 to
        // 25 and row 2 spans y 25 to 45, while the title stays at 0 to 20.
        table->GetScroll()->SetValue(15.f);

        // Columns 60 wide; rows 20 high, moved up by 15 below the title: row 2 from 25 to 45.
        const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
        EXPECT_PRED2(Near, f.At(30, 35), kBlue) << "the selected row's background";
        EXPECT_PRED2(Near, f.At(30, 10), kRed) << "the title row stays over the rows scrolled under it";
        EXPECT_PRED2(Near, f.At(30, 22), kGrey) << "row 1 shows below the title only";
        EXPECT_PRED2(Near, f.At(60, 35), kGreen) << "the column line";
        EXPECT_PRED2(Near, f.At(60, 10), kGreen) << "the column line over the title";
        EXPECT_PRED2(Near, f.At(30, 45), kGreen) << "a row line";
        EXPECT_PRED2(Near, f.At(3, 35), kGreen) << "the left edge";
        EXPECT_PRED2(Near, f.At(30, 58), kGreen) << "the bottom edge";
        // Row 3 would span y 45 to 65, but the table ends at 60, so y 63 reads black.
        EXPECT_PRED2(Near, f.At(30, 63), kBlack) << "row 3 is cut at the table's height";
        EXPECT_PRED2(Near, f.At(128, 10), kBlack) << "no bar beside the title";
    }
    {
        SCOPED_TRACE("clipboard keys");
        boost::intrusive_ptr<qz::testing::EventWindow> root(new qz::testing::EventWindow);
        // Built directly, without a template: empty images, no insets and the font main from the
        // font manager.
        boost::intrusive_ptr<CEditWidget> box(new CEditWidget(graphics::CImage(), graphics::CImage(), u"",
                                                              core::CFontManager::Instance().GetItem("main"),
                                                              gui::Insets<float>(), gui::WidgetId("box"), 0, 0));
        root->AddWidget(box);
        root->SetChildFocused(box.get());
        // Keys go through the manager, which routes them to the focused box of its main window.
        // Update runs once before the first key.
        gui::CWidgetManager manager;
        manager.SetMainWindow(root);
        manager.Update();
        auto key = [&](int k, int mods = 0) { manager.OnKeyDown(k, mods, 0); };
        // Reads the system clipboard, so each check sees what the box last wrote there.
        auto clipboard = [] {
            std::u16string text;
            misc::ReadWindowsClipboardAsText(text);
            return text;
        };

        // A space is refused as typed input only; the pastes below still insert it.
        CEditWidget::SetRefusedChars(u" ");
        box->SetText(u"ab cd");
        // With nothing selected, Ctrl+C copies the whole text and Ctrl+X cuts it.
        key('C', kCtrl);
        EXPECT_EQ(clipboard(), u"ab cd") << "nothing selected: the whole text";
        key('X', kCtrl);
        EXPECT_EQ(box->GetText(), u"");
        key('V', kCtrl);
        EXPECT_EQ(box->GetText(), u"ab cd") << "a pasted space is taken";
        EXPECT_EQ(box->GetCaretPos(), 5);
        // Two Shift+Left presses from position 5 select "cd". Ctrl+X then removes it and puts it
        // on the clipboard.
        key(gui::QZ_LEFT, CBaseWidget::ShiftPressed);
        key(gui::QZ_LEFT, CBaseWidget::ShiftPressed);
        key('X', kCtrl);
        EXPECT_EQ(box->GetText(), u"ab ");
        EXPECT_EQ(clipboard(), u"cd");
        // Home moves the caret to 0, so the paste puts "cd" in front and leaves the caret after
        // it, at 2.
        key(gui::QZ_HOME);
        key('V', kCtrl);
        EXPECT_EQ(box->GetText(), u"cdab ");
        EXPECT_EQ(box->GetCaretPos(), 2) << "after the pasted text";

        ASSERT_TRUE(misc::WriteWindowsClipboardAsText(u"x\ny"));
        box->SetText(u"");
        key('V', kCtrl);
        EXPECT_EQ(box->GetText(), u"x\ny") << "pasted text is not filtered";
        // With a limit of 5, "abc" leaves room for two of the five pasted characters.
        box->SetMaxChars(5);
        box->SetText(u"abc");
        ASSERT_TRUE(misc::WriteWindowsClipboardAsText(u"12345"));
        key('V', kCtrl);
        EXPECT_EQ(box->GetText(), u"abc12") << "cut to the limit";

        // With the switch off, the edit box itself declines Ctrl+V, Ctrl+C and Ctrl+X: each
        // returns false and the text stays the same.
        CEditWidget::SetKeyOption(false);
        box->SetText(u"off");
        ASSERT_TRUE(misc::WriteWindowsClipboardAsText(u"kept"));
        EXPECT_FALSE(box->OnKeyDown('V', kCtrl, 0, false));
        EXPECT_FALSE(box->OnKeyDown('C', kCtrl, 0, false));
        EXPECT_FALSE(box->OnKeyDown('X', kCtrl, 0, false));
        EXPECT_EQ(box->GetText(), u"off");
        // Ctrl+A then Delete still deletes the selection, but the clipboard keeps "kept". With the
        // switch back on, the same steps copy "on".
        key('A', kCtrl);
        key(gui::QZ_DELETE);
        EXPECT_EQ(box->GetText(), u"");
        EXPECT_EQ(clipboard(), u"kept") << "Delete copies only with the switch on";
        CEditWidget::SetKeyOption(true);
        box->SetText(u"on");
        key('A', kCtrl);
        key(gui::QZ_DELETE);
        EXPECT_EQ(clipboard(), u"on");
        // Shuts the manager down before it goes out of scope at the end of the block.
        manager.Shutdown();
    }
}

} // namespace
