/*
 * Each test gets a fresh EditFixture: a window, a focused box "name" at y 10, and a manager that
 * has already run one update. Type and Key send input through the manager as the user would.
 * Direct edit->OnChar and edit->OnKeyDown calls show whether the box takes the input. Events that
 * climb to the window are counted as "text_changed name" strings. The static refused characters
 * and key option are reset both in the fixture's constructor and in its destructor, so each test
 * starts from the same settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "edit_fixture.h"
#include "gui/image_widget.h"
#include "gui_test_helpers.h"

// The edit box driven through the widget manager by key and character records: what it takes,
// the limit, undo and redo, the editing keys, the events and the mouse.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CEditWidget;
using qz::testing::EditFixture;

// Modifier bits passed with a key, as in Key('A', kCtrl).
constexpr int kShift = CBaseWidget::ShiftPressed, kCtrl = CBaseWidget::ControlPressed;

TEST_F(EditFixture, TypedCharactersAreLettersDigitsAndSpacesThatTheFontHas)
{
    struct Case {
        const char* what;
        std::u16string refused;
        std::u16string typed;
        std::u16string text;
    } cases[] = {
        {"letters, digits and a space", u"", u"ab 1", u"ab 1"},
        {"the refused space", u" ", u"ab 1", u"ab1"},
        {"punctuation and control characters", u"", u"a.b\r\x08\x1b-", u"ab"},
        {"letters of other scripts", u"", u"\u00e9\u0436", u"\u00e9\u0436"},
        {"a letter the font lacks", u"", u"a\u00fc", u"a"},
        {"a character outside the basic plane: two surrogates", u"", u"\U0001D400", u""},
        {"a line break in a single-line box", u"", u"a\nb", u"ab"},
    };
    // SetRefusedChars is static, so each case sets its own before clearing the text. Example: the
    // second case refuses the space, so typing "ab 1" leaves "ab1".
    for (const Case& c : cases) {
        CEditWidget::SetRefusedChars(std::u16string(c.refused));
        edit->SetText(u"");
        Type(c.typed);
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
    }
    CEditWidget::SetRefusedChars(u" ");
    // The return value, not the text, shows whether the box took the character.
    EXPECT_FALSE(edit->OnChar(u' ', 0, 0, false)) << "a refused character is left to others";
    EXPECT_TRUE(edit->OnChar(u'z', 0, 0, false));
}

TEST_F(EditFixture, TheLimitRefusesCharactersButASelectionMakesRoom)
{
    // A limit of 5 then a seven-character text: SetText keeps the first five.
    edit->SetMaxChars(5);
    edit->SetText(u"abcdefg");
    EXPECT_EQ(edit->GetText(), u"abcde") << "cut at the limit";
    EXPECT_FALSE(edit->OnChar(u'x', 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"abcde");
    // Ctrl+A selects all five characters, so the typed 'x' replaces them even though the text was
    // at the limit; the caret ends after it at 1.
    Key('A', kCtrl);
    Type(u"x");
    EXPECT_EQ(edit->GetText(), u"x");
    EXPECT_EQ(edit->GetCaretPos(), 1);
}

TEST_F(EditFixture, ReturnEndsASingleLineBoxAndBreaksAMultiLineOne)
{
    edit->SetText(u"ab");
    // Return is taken (true) by a single-line box but changes nothing.
    EXPECT_TRUE(edit->OnKeyDown(gui::QZ_RETURN, 0, 0, false));
    EXPECT_EQ(edit->GetText(), u"ab");
    // The one counted event comes from SetText on the line above, so SetText itself reports
    // text_changed.
    EXPECT_EQ(Count("text_changed name"), 1) << "only SetText's";
    // Once multiline, Return inserts '\n' at the caret, which is at the end after SetText.
    edit->SetMultiline(true);
    Key(gui::QZ_RETURN);
    Type(u"c");
    EXPECT_EQ(edit->GetText(), u"ab\nc");
}

TEST_F(EditFixture, UndoAndRedoWalkTheHistoryOfTexts)
{
    // Each typed character makes one history entry, so three undos would be needed to get back to
    // the empty text.
    Type(u"abc");
    Key('Z', kCtrl);
    EXPECT_EQ(edit->GetText(), u"ab");
    Key('Z', kCtrl);
    EXPECT_EQ(edit->GetText(), u"a");
    Key('Z', kCtrl);
    EXPECT_EQ(edit->GetText(), u"a") << "the text before the first change is not kept";
    Key('Y', kCtrl);
    EXPECT_EQ(edit->GetText(), u"ab");
    // Typing after an undo drops the redo steps; only the length is pinned here, not where the
    // caret put the 'x'.
    Type(u"x");
    const std::u16string typed = edit->GetText();
    EXPECT_EQ(typed.size(), 3u);
    Key('Y', kCtrl);
    EXPECT_EQ(edit->GetText(), typed) << "typing dropped what could be redone";

    // Forty-two typed characters give texts of length 1 to 42. Forty undos, walking from 42 down
    // to 2, show that 41 texts are kept. The loop ends when an undo changes nothing, and the bound
    // of 100 stops it if undo never settles.
    edit->SetText(u"");
    for (int i = 0; i < 42; ++i)
        Type(u"a");
    int undos = 0;
    while (edit->GetText().size() > 1 && undos < 100) {
        const std::u16string before = edit->GetText();
        Key('Z', kCtrl);
        if (edit->GetText() == before)
            break;
        ++undos;
    }
    EXPECT_EQ(undos, 40) << "41 texts kept";
    EXPECT_EQ(edit->GetText(), std::u16string(2, u'a'));
}

TEST_F(EditFixture, WordKeysEraseToTheNextPunctuationOrSpace)
{
    edit->SetText(u"hello world");
    // Ctrl+Backspace from the end of "hello world" erases " world", space included.
    Key(gui::QZ_BACK, kCtrl);
    EXPECT_EQ(edit->GetText(), u"hello");
    edit->SetText(u"hello world");
    Key(gui::QZ_HOME);
    // Ctrl+Delete from the start erases "hello" and stops before the space.
    Key(gui::QZ_DELETE, kCtrl);
    EXPECT_EQ(edit->GetText(), u" world");
    edit->SetText(u"one");
    Key(gui::QZ_BACK, kCtrl);
    EXPECT_EQ(edit->GetText(), u"") << "no break before: back to the start";
}

TEST_F(EditFixture, CaretKeysInMultiLineText)
{
    edit->SetMultiline(true);
    edit->SetSize(200.f, 100.f);
    struct Case {
        const char* what;
        std::u16string text;
        int from;
        int key;
        int to;
    } cases[] = {
        {"Home after a line break", u"ab\ncd", 4, gui::QZ_HOME, 3},
        {"Home on a line after a leading break", u"\ncd", 2, gui::QZ_HOME, 1},
        {"Home on the first line", u"ab\ncd", 2, gui::QZ_HOME, 0},
        {"End stops at the line break", u"ab\ncd", 1, gui::QZ_END, 2},
        {"End of the last line", u"ab\ncd", 3, gui::QZ_END, 5},
        {"Up keeps the column", u"ab\ncd", 4, gui::QZ_UP, 1},
        {"Down keeps the column", u"ab\ncd", 1, gui::QZ_DOWN, 4},
        {"Down on the last line goes to the end", u"ab\ncd", 3, gui::QZ_DOWN, 5},
        {"Down after a final line break", u"ab\n", 3, gui::QZ_DOWN, 3},
        {"Up after a final line break", u"ab\n", 3, gui::QZ_UP, 0},
        {"PgUp", u"ab\ncd", 4, gui::QZ_PGUP, 0},
        {"PgDown", u"ab\ncd", 1, gui::QZ_PGDOWN, 5},
    };
    // Each case collapses the selection, goes to 0 with PgUp, then presses Right `from` times, so
    // the caret arrives by keys. Example: four Rights in "ab\ncd" pass a, b, the break and c. The
    // ASSERT stops the loop if that walk misses.
    for (const Case& c : cases) {
        edit->SetText(c.text);
        edit->SelectText(c.from, c.from);
        Key(gui::QZ_PGUP);
        for (int i = 0; i < c.from; ++i)
            Key(gui::QZ_RIGHT);
        ASSERT_EQ(edit->GetCaretPos(), c.from) << c.what;
        window->events.clear();
        Key(c.key);
        EXPECT_EQ(edit->GetCaretPos(), c.to) << c.what;
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
        // Moving only the caret raises no event.
        EXPECT_TRUE(window->events.empty()) << c.what;
    }
    edit->SetText(u"");
    // On an empty text the direct call returns false, so these keys are left to others.
    EXPECT_FALSE(edit->OnKeyDown(gui::QZ_HOME, 0, 0, false)) << "Home and End on an empty text are not taken";
    EXPECT_FALSE(edit->OnKeyDown(gui::QZ_END, 0, 0, false));
}

TEST_F(EditFixture, ShiftExtendsTheSelectionFromItsAnchor)
{
    edit->SetText(u"abcdef");
    // SetText leaves the caret at 6. Two Shift+Left presses select 4..6, and Shift+Home keeps the
    // anchor at 6 while moving the other end to 0.
    Key(gui::QZ_LEFT, kShift);
    Key(gui::QZ_LEFT, kShift);
    EXPECT_EQ(edit->GetSelStart(), 4);
    EXPECT_EQ(edit->GetSelEnd(), 6);
    Key(gui::QZ_HOME, kShift);
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelEnd(), 6);
    // The caret was at 0, the Home end, so plain Right moves it to 1.
    Key(gui::QZ_RIGHT);
    EXPECT_EQ(edit->GetSelStart(), 1) << "without Shift the selection collapses at the caret";
    EXPECT_EQ(edit->GetSelEnd(), 1);
}

TEST_F(EditFixture, WhichKeysReportAChangedText)
{
    struct Case {
        const char* what;
        std::u16string text;
        int key;
        int modifiers;
        int events;
    } cases[] = {
        {"Backspace erasing a character", u"ab", gui::QZ_BACK, 0, 1},
        {"Backspace on an empty text", u"", gui::QZ_BACK, 0, 0},
        {"Delete at the end", u"ab", gui::QZ_DELETE, 0, 0},
        {"Ctrl+A", u"ab", 'A', kCtrl, 0},
        {"Left", u"ab", gui::QZ_LEFT, 0, 0},
        {"End", u"ab", gui::QZ_END, 0, 0},
        {"a letter without Ctrl", u"ab", 'Q', 0, 0},
    };
    // Of the cases, only the Backspace that really erased a character reports text_changed.
    for (const Case& c : cases) {
        edit->SetText(c.text);
        window->events.clear();
        Key(c.key, c.modifiers);
        EXPECT_EQ(Count("text_changed name"), c.events) << c.what;
    }
    edit->SetText(u"ab");
    // PgUp puts the caret at 0, where Backspace has nothing to erase.
    Key(gui::QZ_PGUP);
    window->events.clear();
    Key(gui::QZ_BACK);
    EXPECT_TRUE(window->events.empty()) << "Backspace at position 0";
    // The new box at y 100 has an empty history; Ctrl+Z is still taken but reports nothing.
    const auto fresh = Make("fresh", 100.f);
    EXPECT_TRUE(fresh->OnKeyDown('Z', kCtrl, 0, false));
    EXPECT_TRUE(window->events.empty()) << "an impossible Ctrl+Z";
    // A plain letter is not taken as a key; characters arrive through OnChar.
    EXPECT_FALSE(edit->OnKeyDown('Q', 0, 0, false));
    EXPECT_TRUE(edit->OnKeyDown(gui::QZ_BACK, 0, 0, false)) << "an editing key is taken even when nothing changes";
    // Turning the key option off stops Ctrl+C from being taken while Ctrl+A still is; the
    // fixture's destructor turns it back on.
    CEditWidget::SetKeyOption(false);
    EXPECT_FALSE(edit->OnKeyDown('C', kCtrl, 0, false)) << "clipboard keys switched off";
    EXPECT_TRUE(edit->OnKeyDown('A', kCtrl, 0, false));
}

TEST_F(EditFixture, WithoutADisplayPasteDoesNothingButIsTaken)
{
    edit->SetText(u"ab");
    window->events.clear();
    // Ctrl+V is taken even though no text arrives and no event is raised.
    EXPECT_TRUE(edit->OnKeyDown('V', kCtrl, 0, false));
    EXPECT_EQ(edit->GetText(), u"ab");
    EXPECT_TRUE(window->events.empty());
}

TEST_F(EditFixture, AClickFocusesAndPlacesTheCaretAndShiftClickExtends)
{
    const auto other = Make("other", 100.f);
    edit->SetText(u"abcdef");
    window->events.clear();
    // Characters are 8 wide from x = 2 inside the box; the box is at (10, 100) in the window.
    manager.OnMouseDown({10 + 2 + 16 + 1, 120}, 0, 0);
    manager.OnMouseUp({10 + 2 + 16 + 1, 120}, 0, 0);
    // The old box loses the focus before the new one gets it.
    EXPECT_EQ(window->events, (std::vector<std::string>{"lost_focus name", "got_focus other"}));
    EXPECT_TRUE(other->IsFocused());
    EXPECT_FALSE(other->GetCaret()->HasFlags(CBaseWidget::FlagHidden)) << "the caret shows while focused";
    EXPECT_TRUE(edit->GetCaret()->HasFlags(CBaseWidget::FlagHidden));
    other->SetText(u"abcdef");
    manager.OnMouseDown({10 + 2 + 16 + 1, 120}, 0, 0);
    manager.OnMouseUp({10 + 2 + 16 + 1, 120}, 0, 0);
    EXPECT_EQ(other->GetCaretPos(), 2) << "the left half of the third character";
    // 32 + 6 lies in the fifth character (32..40) past its middle, so that end goes after it to 5;
    // Shift keeps the anchor at 2.
    manager.OnMouseDown({10 + 2 + 32 + 6, 120}, 0, kShift);
    manager.OnMouseUp({10 + 2 + 32 + 6, 120}, 0, kShift);
    EXPECT_EQ(other->GetSelStart(), 2);
    EXPECT_EQ(other->GetSelEnd(), 5) << "the right half of the fifth character";

    // A drag selects, and the release ends it wherever it happens.
    manager.OnMouseDown({10 + 2 + 1, 120}, 0, 0);
    manager.OnMouseMove({10 + 2 + 24 + 6, 120}, 0);
    // The release far outside the box still ends the drag, so the later move to 40 + 6, which
    // would give 6, changes nothing.
    manager.OnMouseUp({300, 280}, 0, 0);
    manager.OnMouseMove({10 + 2 + 40 + 6, 120}, 0);
    EXPECT_EQ(other->GetSelStart(), 0);
    EXPECT_EQ(other->GetSelEnd(), 4);
    window->SetChildFocused(edit.get());
    EXPECT_EQ(other->GetSelStart(), other->GetSelEnd()) << "losing the focus collapses the selection";
}

TEST_F(EditFixture, TheSelectionNeverLiesBeyondTheText)
{
    edit->SetText(u"hello");
    Key('A', kCtrl);
    // The shorter text clamps the 0..5 selection to at most 2.
    edit->SetText(u"hi");
    EXPECT_LE(edit->GetSelEnd(), 2);
    // Undo brings back "hello", Ctrl+A selects its five characters, and redo returns to "hi". The
    // selection must then shrink to fit, and typing 'x' replaces all of it.
    Key('Z', kCtrl);
    Key('A', kCtrl);
    Key('Y', kCtrl);
    EXPECT_LE(edit->GetSelEnd(), int(edit->GetText().size()));
    Type(u"x");
    EXPECT_EQ(edit->GetText(), u"x") << "the clamped selection was replaced";
}

TEST_F(EditFixture, SettingsThatAreCopiedOrChecked)
{
    // The temporary string dies after the call, yet 'q' is still refused while typing.
    CEditWidget::SetRefusedChars(std::u16string(u"q"));
    Type(u"aqa");
    EXPECT_EQ(edit->GetText(), u"aa") << "the refused characters outlive the caller's string";
    // The value given to SetExtraAllowedChars is what GetRefusedChars reads back afterwards.
    CEditWidget::SetExtraAllowedChars(u" ");
    EXPECT_EQ(CEditWidget::GetRefusedChars(), u" ");

    const graphics::Color red(255, 0, 0, 255);
    const graphics::Color before = edit->GetEditColor(CEditWidget::EditColorText);
    // Indices 5 and -1 are out of range and leave the colours as they were.
    edit->SetEditColors(5, red);
    edit->SetEditColors(-1, red);
    EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorText), before);
    edit->SetEditColors(CEditWidget::EditColorSelection, red);
    EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorSelection), red);
}

TEST_F(EditFixture, LoadedFromADescription)
{
    // Template "e" supplies the justification, the text colour and the insets, from a
    // named_object. The widget names the template through edit_template and adds its own text,
    // limit and multiline flag.
    const qz::testing::Description d(
        "<d><t><edit_template id=\"e\" justification=\"right\" color_text=\"#255 1 2 3\">"
        "<named_object name=\"insets\"><i left=\"4\" top=\"3\"/></named_object></edit_template></t><edit_widget id=\"box\" edit_template=\"e\" text=\"Name\" max_chars=\"8\" "
        "multiline=\"true\"/></d>");
    gui::CWidgetManager::RegisterStandardWidgets();
    boost::intrusive_ptr<CEditWidget> box(dynamic_cast<CEditWidget*>(gui::CreateEditWidget()));
    box->Load(d.Element().GetChild("edit_widget"), d.Element().GetChild("t"));
    EXPECT_EQ(box->GetText(), u"Name");
    EXPECT_EQ(box->GetMaxChars(), 8);
    EXPECT_TRUE(box->IsMultiline());
    // These flags come from the template's justification="right".
    EXPECT_EQ(box->GetTextFlags(), 0x80 | 0x100);
    EXPECT_EQ(box->GetEditColor(CEditWidget::EditColorText), graphics::Color(255, 1, 2, 3));
    EXPECT_EQ(box->GetEditColor(CEditWidget::EditColorSelection), graphics::Color(0u)) << "absent: transparent black";
    // The text rectangle starts at the template insets' left 4 and top 3.
    EXPECT_EQ(box->GetTextRect().x, 4);
    EXPECT_EQ(box->GetTextRect().y, 3);
    // The caret sits after the four characters of "Name".
    EXPECT_EQ(box->GetCaretPos(), 4);
    // The caret stays hidden because this box was never focused.
    EXPECT_TRUE(box->GetCaret()->HasFlags(CBaseWidget::FlagHidden));
}

} // namespace
