/*
 * Edits a UTF-16 text with a caret and a selection, both held as character indexes with m_SelStart
 * <= m_SelEnd. Most edits end in ApplyText: it trims to the character limit, clamps the selection,
 * records undo history, places the caret, reports "text_changed" and resizes the scroll bars. One
 * shared text renderer lays out the text for caret placement, hit testing and scroll ranges. It
 * always uses GetTextRect, which shifts the text by the scroll values. Key, character and mouse
 * handlers all funnel into these steps, and the clipboard-key switch and the refused characters
 * are shared by every box.
 */
#include "gui/edit_widget.h"

#include <algorithm>
#include <locale>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/scroll_widget.h"
#include "gui/widget_manager.h"
#include "misc/math.h"
#include "misc/string_conversion.h"
#include "platforms/sdl/clipboard.h"

namespace qz::gui {

namespace {

// A line break is the single code unit 10.
constexpr char16_t kLineBreak = 10;

// Process-wide settings, read by every edit box.
struct EditOptions {
    bool clipboardKeys = true;
    std::u16string refusedChars;
};

EditOptions& Options()
{
    static EditOptions options;
    return options;
}

// Characters are classified by a UTF-8 locale whatever the user's locale is, so letters of every
// script count as letters. A surrogate unit is no letter: characters outside the basic plane are
// refused.
const std::ctype<wchar_t>& CharClasses()
{
    // The locale is built once; if the named one cannot be created, the classic locale is used
    // instead.
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

bool IsLetterOrDigit(char16_t ch)
{
    return CharClasses().is(std::ctype_base::alnum, wchar_t(ch));
}

// Where Ctrl+Backspace and Ctrl+Delete stop.
bool IsWordBreak(char16_t ch)
{
    // Punctuation and white space both end a word.
    return CharClasses().is(std::ctype_base::punct | std::ctype_base::space, wchar_t(ch));
}

// Measuring needs no device: one text renderer serves every box (main thread only).
graphics::CTextRender& Measurer()
{
    static graphics::CTextRender render;
    return render;
}

graphics::Color DefaultColor(int slot)
{
    // Slots left unset default to white text, dark grey selected text and a light grey selection.
    switch (slot) {
    case CEditWidget::EditColorSelectedText: return graphics::Color(255, 64, 64, 64);
    case CEditWidget::EditColorSelection: return graphics::Color(255, 192, 192, 192);
    default: return graphics::Color(255, 255, 255, 255);
    }
}

} // namespace

void CEditWidget::SetKeyOption(bool clipboardKeys) { Options().clipboardKeys = clipboardKeys; }

bool CEditWidget::GetKeyOption() { return Options().clipboardKeys; }

void CEditWidget::SetRefusedChars(const std::u16string& chars) { Options().refusedChars = chars; }

const std::u16string& CEditWidget::GetRefusedChars() { return Options().refusedChars; }

void CEditWidget::History::Add(const std::u16string& text)
{
    // m_Current counts the entries up to and including the current text, so m_Texts[m_Current - 1]
    // is that text; adding it again does nothing.
    if (!m_Texts.empty() && m_Texts[m_Current - 1] == text)
        return;
    // What could be redone goes first, so that only older texts make room for the new one.
    m_Texts.erase(m_Texts.begin() + std::ptrdiff_t(m_Current), m_Texts.end());
    // The oldest texts are dropped first.
    while (m_Texts.size() > kLimit)
        m_Texts.pop_front();
    m_Texts.push_back(text);
    // The new text becomes current and nothing is left to redo.
    m_Current = m_Texts.size();
}

CWidget* CreateEditWidget()
{
    return new CEditWidget(graphics::CImage(), graphics::CImage(), std::u16string(), nullptr, Insets<float>(),
                           WidgetId(), 0, 0);
}

CEditWidget::CEditWidget(const graphics::CImage& back, const graphics::CImage& caret, const std::u16string& text,
                         graphics::CFont* font, const Insets<float>& insets, const WidgetId& id, int layer,
                         uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Font(font), m_Text(text),
      m_TextInsets(insets)
{
    for (int i = 0; i < 3; ++i)
        m_Colors[i] = DefaultColor(i);
    m_Back = new CImageWidget(back, WidgetId(), 0, 0);
    m_Caret = new CImageWidget(caret, WidgetId(), 0, 0);
    // Example: a 100 by 20 background, 120 wide text with 4 + 4 side insets, and a 16 pixel font
    // with 2 + 2 insets give a 128 by 20 box.
    float w = m_Back->GetSize().x, h = m_Back->GetSize().y;
    if (m_Font) {
        w = std::max(w, float(m_Font->GetStringWidth(m_Text)) + m_TextInsets.left + m_TextInsets.right);
        h = std::max(h, float(m_Font->PixHeight) + m_TextInsets.top + m_TextInsets.bottom);
    }
    graphics::CImage& image = m_Back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    // The background is zero-sized, anchored on all four sides and added before SetSize; the caret
    // is added after it.
    m_Back->SetSize(0.f, 0.f);
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    AddWidget(m_Back);
    SetSize(w, h);
    AddWidget(m_Caret);
    // The caret starts at the first character and stays hidden until SetFocused shows it.
    SetCaretPos(0, true);
    m_Caret->AddFlags(FlagHidden);
}

CEditWidget::~CEditWidget() = default;

// Each of these four helpers returns zero when its bar does not exist.
float CEditWidget::HorzScrollValue() const { return m_HorzScroll ? m_HorzScroll->GetValue() : 0.f; }
float CEditWidget::VertScrollValue() const { return m_VertScroll ? m_VertScroll->GetValue() : 0.f; }
float CEditWidget::HorzBarHeight() const { return m_HorzScroll ? m_HorzScroll->GetSize().y : 0.f; }
float CEditWidget::VertBarWidth() const { return m_VertScroll ? m_VertScroll->GetSize().x : 0.f; }

misc::Rect<int> CEditWidget::GetTextRect() const
{
    const Insets<float>& in = m_TextInsets;
    // Example: a left inset of 4 and a horizontal scroll of 30 put the text at x = -26. The width
    // and height leave out the insets and the space taken by the scroll bars.
    return misc::Rect<int>(misc::TruncateToInt(in.left - HorzScrollValue()), misc::TruncateToInt(in.top - VertScrollValue()),
                           misc::TruncateToInt(m_Size.x - in.left - in.right - VertBarWidth()),
                           misc::TruncateToInt(m_Size.y - in.top - in.bottom - HorzBarHeight()));
}

void CEditWidget::SetText(const std::u16string& text)
{
    m_Text = text;
    // A limit of zero or less means no limit.
    if (m_MaxChars > 0 && m_Text.size() > size_t(m_MaxChars))
        m_Text.resize(size_t(m_MaxChars));
    ClampSelection();
    m_History.Add(m_Text);
    SetCaretPos(int(m_Text.size()), true);
    TextChangedStep();
}

void CEditWidget::SetTextJustification(int justification)
{
    // Other values leave the current horizontal alignment unchanged.
    switch (justification) {
    case JustifyLeft: m_HorzFlags = graphics::TextLeft; break;
    case JustifyCenterH: m_HorzFlags = graphics::TextCenter; break;
    case JustifyRight: m_HorzFlags = graphics::TextRight; break;
    default: break;
    }
}

void CEditWidget::SetEditColors(int slot, const graphics::Color& color)
{
    // Only the slots from EditColorText to EditColorSelection exist; any other slot is logged and
    // ignored.
    if (slot < EditColorText || slot > EditColorSelection) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "SetEditColors: no colour slot %d", slot);
        return;
    }
    m_Colors[slot] = color;
}

void CEditWidget::SelectText(int from, int to)
{
    const int length = int(m_Text.size());
    from = misc::Clamp(from, 0, length);
    to = misc::Clamp(to, 0, length);
    if (to < from)
        std::swap(from, to);
    m_SelStart = from;
    m_SelEnd = to;
    // The caret moves to the selection's end only when it lies on neither edge; a caret already on
    // one edge stays there, keeping that end as the moving one.
    if (m_CaretPos != m_SelStart && m_CaretPos != m_SelEnd)
        SetCaretPos(m_SelEnd, true);
}

void CEditWidget::ClampSelection()
{
    const int length = int(m_Text.size());
    m_SelStart = misc::Clamp(m_SelStart, 0, length);
    // Clamping the end against the start keeps 0 <= m_SelStart <= m_SelEnd <= length.
    m_SelEnd = misc::Clamp(m_SelEnd, m_SelStart, length);
}

void CEditWidget::OnTextChanged()
{
    if (m_Parent)
        m_Parent->OnChildAction("text_changed", this);
}

void CEditWidget::TextChangedStep()
{
    // OnTextChanged reaches the parent, which could release this box, so a reference is held
    // during the call.
    const boost::intrusive_ptr<CEditWidget> hold(GetRefCount() > 0 ? this : nullptr);
    OnTextChanged();
    if ((!m_HorzScroll && !m_VertScroll) || !m_Font)
        return;
    const misc::Rect<int> rect = GetTextRect();
    misc::Vector<int> size;
    // If measuring fails, the bars keep their old ranges.
    if (!Measurer().GetTextSize(m_Font, m_Text.c_str(), rect, unsigned(GetTextFlags()), unsigned(m_Text.size()), size))
        return;
    if (const ScrollWidgetPtr bar = m_HorzScroll) {
        // The old value is set again after the range and page change, so the view stays where it
        // was as far as the new range allows.
        const float value = bar->GetValue();
        bar->SetMaxValue(float(size.x));
        bar->SetPageSize(float(rect.width));
        bar->SetValue(value);
    }
    if (const ScrollWidgetPtr bar = m_VertScroll) {
        const float value = bar->GetValue();
        bar->SetMaxValue(float(size.y));
        bar->SetPageSize(float(rect.height));
        bar->SetValue(value);
    }
}

void CEditWidget::ApplyText()
{
    if (m_MaxChars > 0 && m_Text.size() > size_t(m_MaxChars))
        m_Text.resize(size_t(m_MaxChars));
    ClampSelection();
    m_History.Add(m_Text);
    SetCaretPos(m_CaretPos, true);
    TextChangedStep();
}

bool CEditWidget::MeasureCaretChar(int pos, misc::Rect<int>& rect, bool& after) const
{
    // Position 0 measures the first character and puts the caret before it; any later position
    // measures the character before the caret and puts the caret after it. Example: position 3
    // measures index 2 with after set.
    int index = pos > 0 ? pos - 1 : 0;
    after = pos >= 1;
    const std::u16string* text = &m_Text;
    std::u16string extended;
    // After a line break the caret stands at the start of the next line: measure what follows it
    // (a final line break measures one more line break).
    if (pos >= 1 && m_Text[size_t(index)] == kLineBreak) {
        ++index;
        after = false;
        if (size_t(index) == m_Text.size()) {
            // Example: for "ab\n" at position 3, index 3 equals the length, so "ab\n\n" is
            // measured at index 3, which is the start of the empty last line.
            extended = m_Text + kLineBreak;
            text = &extended;
        }
    }
    rect = misc::Rect<int>();
    return Measurer().GetCharPos(m_Font, text->c_str(), GetTextRect(), unsigned(GetTextFlags()), unsigned(text->size()),
                                 index, rect);
}

void CEditWidget::ScrollToShow(const misc::Rect<int>& r)
{
    // Measured against the visible text area, which starts at the insets.
    const misc::Rect<int> area = GetTextRect();
    auto show = [&](CScrollWidget* bar, int at, int length, float inset, int visible) {
        if (!bar)
            return;
        const ScrollWidgetPtr hold(bar);
        // Example: with a visible width of 100, a rect at 95 that is 10 wide sticks out by 5, so
        // the bar moves 5 forward. A caret at position 0 always scrolls back to the start.
        const int from = at - misc::TruncateToInt(inset);
        if (m_CaretPos == 0)
            bar->SetValue(0.f);
        else if (from < 0)
            bar->SetValue(bar->GetValue() + float(from));
        else if (from + length > visible)
            bar->SetValue(bar->GetValue() + float(from + length - visible));
    };
    show(m_HorzScroll.get(), r.x, r.width, m_TextInsets.left, area.width);
    show(m_VertScroll.get(), r.y, r.height, m_TextInsets.top, area.height);
}

void CEditWidget::SetCaretPos(int pos, bool scroll)
{
    m_CaretPos = misc::Clamp(pos, 0, int(m_Text.size()));
    if (!m_Font || !m_Caret) {
        if (m_Caret)
            m_Caret->SetOffset(0.f, 0.f);
        return;
    }
    const misc::Vector<float> caretSize = m_Caret->GetSize();
    const int cw = misc::TruncateToInt(caretSize.x), ch = misc::TruncateToInt(caretSize.y);
    misc::Rect<int> r;
    if (m_Text.empty()) {
        // With no text, a space is measured to find where a first character would sit. The caret
        // is centred on that space's left edge and its vertical middle.
        Measurer().GetCharPos(m_Font, u" ", GetTextRect(), unsigned(GetTextFlags()), 1, 0, r);
        m_Caret->SetOffset(float(r.x - cw / 2), float(r.y + r.height / 2 - ch / 2));
        return;
    }
    bool after = false;
    if (!MeasureCaretChar(m_CaretPos, r, after))
        return;
    // Scrolling moves the text rect, so the character is measured again before the caret is
    // placed.
    if (scroll && (m_HorzScroll || m_VertScroll)) {
        ScrollToShow(r);
        if (!MeasureCaretChar(m_CaretPos, r, after))
            return;
    }
    // Example: a character at x = 40 that is 8 wide with after set gives x = 48. A 2 wide caret is
    // then offset to 47 so that it is centred on that edge.
    const int x = r.x + (after ? r.width : 0);
    const int y = r.y + r.height / 2;
    m_Caret->SetOffset(float(x - cw / 2), float(y - ch / 2));
}

int CEditWidget::PositionAt(const misc::Vector<int>& pos) const
{
    if (!m_Font || m_Text.empty())
        return 0;
    // The widget point is converted into text coordinates by adding the scroll values and removing
    // the insets.
    const misc::Vector<int> point(misc::TruncateToInt(float(pos.x) + HorzScrollValue() - m_TextInsets.left),
                                  misc::TruncateToInt(float(pos.y) + VertScrollValue() - m_TextInsets.top));
    int index = -1;
    bool left = false, upper = false;
    if (!Measurer().HitTest(m_Font, m_Text.c_str(), GetTextRect(), unsigned(GetTextFlags()), unsigned(m_Text.size()),
                            point, false, index, left, upper) ||
        index < 0 || size_t(index) >= m_Text.size())
        return 0;
    // A hit on a character's left half gives the position before it, and so does a hit on a line
    // break in multiline mode, so clicking past a line's end lands at that line's end. Any other
    // hit gives the position after the character.
    if (left || (m_Multiline && m_Text[size_t(index)] == kLineBreak))
        return index;
    return index + 1;
}

bool CEditWidget::CanTakeChar(char16_t ch) const
{
    // Only letters, digits, space (32) and line break are accepted. A line break is accepted only
    // in multiline mode, and any other character must have a glyph in the font.
    if (!IsLetterOrDigit(ch) && ch != 32 && ch != kLineBreak)
        return false;
    if (Options().refusedChars.find(ch) != std::u16string::npos)
        return false;
    if (ch == kLineBreak && !m_Multiline)
        return false;
    // A font has no picture of the line break; the text renderer lays it out all the same.
    if (m_Font && ch != kLineBreak && !m_Font->FindGlyph(ch))
        return false;
    return true;
}

void CEditWidget::EraseSelection()
{
    ClampSelection();
    // A caret that was at the selection's end moves to its start, which is where the removed text
    // began.
    if (m_CaretPos == m_SelEnd)
        m_CaretPos = m_SelStart;
    m_Text.erase(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart));
    m_CaretPos = misc::Clamp(m_CaretPos, 0, int(m_Text.size()));
}

bool CEditWidget::OnChar(char16_t ch, int, intptr_t, bool)
{
    if (!CanTakeChar(ch))
        return false;
    const boost::intrusive_ptr<CEditWidget> hold(GetRefCount() > 0 ? this : nullptr);
    ClampSelection();
    // Typing replaces the selection.
    const bool erased = m_SelStart != m_SelEnd;
    if (erased)
        EraseSelection();
    // A full box refuses the character.
    if (m_MaxChars > 0 && int(m_Text.size()) >= m_MaxChars) {
        // The selection is gone already: keep that edit rather than lose it from the history.
        if (erased) {
            CollapseSelection();
            ApplyText();
        }
        return false;
    }
    m_Text.insert(size_t(m_CaretPos), 1, ch);
    // Collapsing the selection just past the new character also moves the caret there through
    // SelectText.
    SelectText(m_CaretPos + 1, m_CaretPos + 1);
    ApplyText();
    SetCaretPos(m_CaretPos, true);
    return true;
}

void CEditWidget::MoveCaretSelecting(int pos, bool extend, bool anchorAtStart)
{
    // Extending keeps the end away from the caret fixed. Example: selection 2..5 with the caret at
    // 2; moving to 1 gives 1..5.
    const int oldStart = m_SelStart, oldEnd = m_SelEnd;
    SetCaretPos(pos, true);
    if (!extend)
        CollapseSelection();
    else if (anchorAtStart)
        SelectText(m_CaretPos, oldEnd);
    else
        SelectText(oldStart, m_CaretPos);
}

bool CEditWidget::IsClipboardKey(int key) const
{
    return key == 'C' || key == 'V' || key == 'X';
}

bool CEditWidget::HandleControlKey(int key)
{
    const bool clipboard = Options().clipboardKeys;
    const bool selected = m_SelStart != m_SelEnd;
    switch (key) {
    case 'C':
        if (!clipboard)
            return false;
        // Copying with no selection copies the whole text.
        misc::WriteWindowsClipboardAsText(selected ? m_Text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart))
                                                   : m_Text);
        return true;
    case 'V': {
        if (!clipboard)
            return false;
        std::u16string pasted;
        // A failed clipboard read still counts as handled.
        if (!misc::ReadWindowsClipboardAsText(pasted))
            return true;
        // Without a selection, a full box drops the paste. Otherwise ApplyText trims any overflow:
        // with a limit of 10 and 8 characters, pasting 5 gives 13, which is trimmed to 10, and the
        // caret is clamped to 10.
        if (selected) {
            EraseSelection();
        } else if (m_MaxChars > 0 && int(m_Text.size()) >= m_MaxChars) {
            pasted.clear();
        }
        const int at = m_CaretPos;
        m_Text.insert(size_t(at), pasted);
        CollapseSelection();
        ApplyText();
        SetCaretPos(at + int(pasted.size()), true);
        return true;
    }
    case 'X':
        if (!clipboard)
            return false;
        if (selected) {
            misc::WriteWindowsClipboardAsText(m_Text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart)));
            EraseSelection();
            CollapseSelection();
        } else {
            misc::WriteWindowsClipboardAsText(m_Text);
            m_Text.clear();
            m_CaretPos = m_SelStart = m_SelEnd = 0;
        }
        ApplyText();
        return true;
    case 'A':
        if (!m_Text.empty()) {
            SelectText(0, int(m_Text.size()));
            SetCaretPos(int(m_Text.size()), true);
        }
        return true;
    case 'Z':
        if (m_History.CanUndo()) {
            m_Text = m_History.Undo();
            ApplyText();
        }
        return true;
    case 'Y':
        if (m_History.CanRedo()) {
            m_Text = m_History.Redo();
            ApplyText();
        }
        return true;
    default: return false;
    }
}

bool CEditWidget::OnKeyDown(int key, int modifiers, intptr_t keyData, bool)
{
    const boost::intrusive_ptr<CEditWidget> hold(GetRefCount() > 0 ? this : nullptr);
    ClampSelection();
    // Which end anchors the selection is decided before the caret moves.
    const bool anchorAtStart = m_CaretPos == m_SelStart;
    const bool shift = (modifiers & ShiftPressed) != 0, ctrl = (modifiers & ControlPressed) != 0;
    const int length = int(m_Text.size());
    switch (key) {
    case QZ_LEFT:
    case QZ_RIGHT:
    case QZ_UP:
    case QZ_DOWN: {
        // With no selection, the selection is first collapsed onto the caret so that it is
        // anchored at the caret.
        if (m_SelStart == m_SelEnd)
            CollapseSelection();
        int pos = m_CaretPos;
        if (key == QZ_LEFT)
            pos = m_CaretPos - 1;
        else if (key == QZ_RIGHT)
            pos = m_CaretPos + 1;
        else if (m_Font && !m_Text.empty()) {
            misc::Rect<int> r;
            bool after = false;
            if (MeasureCaretChar(m_CaretPos, r, after)) {
                // Example: with the caret's character at y = 40, PixHeight 16 and LineSpacing 4,
                // Up hit-tests y = 40 - 4 - 8 = 28 and Down hit-tests y = 40 + 16 + 4 + 8 = 68,
                // both at the character's horizontal centre.
                const int x = r.x + r.width / 2, half = m_Font->PixHeight / 2;
                if (key == QZ_UP) {
                    pos = PositionAt({x, r.y - m_Font->LineSpacing - half});
                } else {
                    // The end of the text is measured as the caret would be there, so that after a
                    // final line break the empty line below it counts as the last line.
                    misc::Rect<int> end;
                    bool endAfter = false;
                    const bool onLastLine = MeasureCaretChar(length, end, endAfter) && end.y == r.y;
                    pos = onLastLine ? length : PositionAt({x, r.y + m_Font->PixHeight + m_Font->LineSpacing + half});
                }
            }
        }
        MoveCaretSelecting(pos, shift, anchorAtStart);
        return true;
    }
    case QZ_HOME: {
        if (m_Text.empty())
            return false;
        // The search runs back from the character before the caret. The line starts after the line
        // break it finds, or at 0 when there is none.
        const size_t at = m_CaretPos > 0 ? m_Text.rfind(kLineBreak, size_t(m_CaretPos - 1)) : std::u16string::npos;
        MoveCaretSelecting(at == std::u16string::npos ? 0 : int(at) + 1, shift, anchorAtStart);
        return true;
    }
    case QZ_END: {
        if (m_Text.empty())
            return false;
        // The line ends at the next line break at or after the caret, or at the end of the text.
        const size_t at = m_Text.find(kLineBreak, size_t(m_CaretPos));
        MoveCaretSelecting(at == std::u16string::npos ? length : int(at), shift, anchorAtStart);
        return true;
    }
    // Page Up and Page Down jump to the start and end of the whole text.
    case QZ_PGUP:
        MoveCaretSelecting(0, shift, anchorAtStart);
        return true;
    case QZ_PGDOWN:
        MoveCaretSelecting(length, shift, anchorAtStart);
        return true;
    case QZ_BACK:
        if (m_SelStart != m_SelEnd) {
            EraseSelection();
            CollapseSelection();
            ApplyText();
        } else if (m_CaretPos != 0 && !m_Text.empty()) {
            int from = m_CaretPos - 1;
            // Ctrl walks back to the nearest word break and erases it as well. Example: "ab cd"
            // with the caret at 5 stops at the space at 2 and leaves "ab".
            if (ctrl)
                while (from > 0 && !IsWordBreak(m_Text[size_t(from)]))
                    --from;
            m_Text.erase(size_t(from), size_t(m_CaretPos - from));
            m_CaretPos = from;
            CollapseSelection();
            ApplyText();
        }
        return true;
    case QZ_DELETE:
        if (m_SelStart != m_SelEnd) {
            // When the clipboard keys are enabled, deleting a selection also copies it to the
            // clipboard.
            if (Options().clipboardKeys)
                misc::WriteWindowsClipboardAsText(m_Text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart)));
            EraseSelection();
            CollapseSelection();
            ApplyText();
        } else if (m_CaretPos < length) {
            int to = m_CaretPos + 1;
            // Ctrl erases up to the next word break but keeps it. Example: "ab cd" with the caret
            // at 0 stops at the space and leaves " cd".
            if (ctrl) {
                while (to < length && !IsWordBreak(m_Text[size_t(to)]))
                    ++to;
            }
            m_Text.erase(size_t(m_CaretPos), size_t(to - m_CaretPos));
            CollapseSelection();
            ApplyText();
        }
        return true;
    case QZ_RETURN:
        // In multiline mode Return types a line break; otherwise the box is handed to the parent's
        // SetChildFocused.
        if (m_Multiline)
            OnChar(kLineBreak, modifiers, keyData, false);
        else if (m_Parent)
            m_Parent->SetChildFocused(this);
        return true;
    default:
        // Any other key is handled only together with Ctrl.
        if (!ctrl)
            return false;
        return HandleControlKey(key);
    }
}

bool CEditWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // A press taken by a child, such as a scroll bar, is not used to place the caret.
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    const boost::intrusive_ptr<CEditWidget> hold(GetRefCount() > 0 ? this : nullptr);
    if (!IsFocused() && m_Parent)
        m_Parent->SetChildFocused(this);
    m_Selecting = true;
    ClampSelection();
    if (m_SelStart == m_SelEnd)
        CollapseSelection();
    // Shift with a click extends the selection instead of replacing it.
    MoveCaretSelecting(PositionAt(pos), (modifiers & ShiftPressed) != 0, m_CaretPos == m_SelStart);
    return true;
}

bool CEditWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (CWidget::OnMouseMove(pos, modifiers, pass))
        return true;
    // The text cursor is asked for only in the hit-tested pass.
    if (!pass)
        CCursor::Instance().SetCursor(CCursor::CursorText);
    // While the button is held after a press, mouse moves extend the selection.
    if (m_Selecting) {
        ClampSelection();
        MoveCaretSelecting(PositionAt(pos), true, m_CaretPos == m_SelStart);
    }
    return false;
}

bool CEditWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (CWidget::OnMouseUp(pos, button, modifiers, pass))
        return true;
    m_Selecting = false;
    return false;
}

void CEditWidget::OnChildAction(const char* name, CWidget* sender)
{
    CWidget::OnChildAction(name, sender);
    // Scrolling redraws the caret where it now appears without scrolling back to it.
    if (sender && (sender == m_HorzScroll.get() || sender == m_VertScroll.get()) && IsEventName(name, "value_changed"))
        SetCaretPos(m_CaretPos, false);
}

void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    if (m_Caret) {
        if (focused)
            m_Caret->RemFlags(FlagHidden);
        else
            m_Caret->AddFlags(FlagHidden);
    }
    // Losing focus ends any drag and collapses the selection onto the caret.
    if (!focused) {
        m_Selecting = false;
        SelectText(m_CaretPos, m_CaretPos);
    }
    if (m_Parent)
        m_Parent->OnChildAction(focused ? "got_focus" : "lost_focus", this);
}

void CEditWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("edit_template", "id", node.GetValue("edit_template"), false);
    m_Font = core::CFontManager::Instance().GetItem(style.GetValue("font").c_str());
    m_Text = misc::AnsiToWide(node.GetValue("text"));
    int maxChars = 0;
    // A negative limit becomes zero, which means no limit.
    if (node.ReadValue("max_chars", maxChars))
        m_MaxChars = std::max(maxChars, 0);
    node.ReadValue("multiline", m_Multiline);
    // Multiline text starts at the top; a single line is centred vertically.
    m_VertFlags = m_Multiline ? graphics::TextTop : graphics::TextMiddle;
    const std::string& justification = style.GetValue("justification");
    if (justification == "left")
        m_HorzFlags = graphics::TextLeft;
    else if (justification == "right")
        m_HorzFlags = graphics::TextRight;
    else if (justification == "center")
        m_HorzFlags = graphics::TextCenter;
    m_Colors[EditColorText] = style.GetValue<graphics::Color>("color_text");
    m_Colors[EditColorSelectedText] = style.GetValue<graphics::Color>("color_selected_text");
    m_Colors[EditColorSelection] = style.GetValue<graphics::Color>("color_selection");
    const core::CSettingsGroup& insets = style.GetNamedChild("insets");
    insets.ReadValue("left", m_TextInsets.left);
    insets.ReadValue("top", m_TextInsets.top);
    insets.ReadValue("right", m_TextInsets.right);
    insets.ReadValue("bottom", m_TextInsets.bottom);

    // The constructor's caret and background stay in the tree behind the new ones.
    m_Caret = new CImageWidget(WidgetId(style.GetValue("cursor_image").c_str()), WidgetId(), 0, 0);
    m_Back = new CImageWidget(WidgetId(style.GetValue("back_image").c_str()), WidgetId(), 0, 0);
    const bool horz = node.GetValue("horz_scroll") == "true", vert = node.GetValue("vert_scroll") == "true";

    // The size only grows: from the current size to fit the new background, the text and the font
    // height.
    float w = std::max(m_Back->GetSize().x, m_Size.x), h = std::max(m_Back->GetSize().y, m_Size.y);
    if (m_Font) {
        w = std::max(w, float(m_Font->GetStringWidth(m_Text)) + m_TextInsets.left + m_TextInsets.right);
        h = std::max(h, float(m_Font->PixHeight) + m_TextInsets.top + m_TextInsets.bottom);
    }
    SetSize(w, h);
    graphics::CImage& image = m_Back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Back->SetSize(w, h);
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    AddWidget(m_Back);
    AddWidget(m_Caret);

    auto makeBar = [&](const char* styleChild, uint32_t anchors) {
        ScrollWidgetPtr bar(new CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(),
                                              graphics::CImage(), true, WidgetId(), 0, 0));
        bar->Load(style.GetNamedChild(styleChild), templates);
        bar->SetValue(0.f);
        bar->SetButtonValue(20.f);
        bar->SetAnchors(anchors);
        return bar;
    };
    m_HorzScroll = horz ? makeBar("horizontal_scroll", AnchorLeft | AnchorRight | AnchorBottom) : nullptr;
    m_VertScroll = vert ? makeBar("vertical_scroll", AnchorRight | AnchorTop | AnchorBottom) : nullptr;
    if (m_HorzScroll) {
        // The horizontal bar sits along the bottom and the vertical bar along the right. Each is
        // shortened by the other's thickness, which leaves the corner between them empty.
        m_HorzScroll->SetOffset(0.f, m_Size.y - m_HorzScroll->GetSize().y);
        m_HorzScroll->SetSize(w - VertBarWidth(), m_HorzScroll->GetSize().y);
        AddWidget(m_HorzScroll);
    }
    if (m_VertScroll) {
        m_VertScroll->SetOffset(m_Size.x - m_VertScroll->GetSize().x, 0.f);
        m_VertScroll->SetSize(m_VertScroll->GetSize().x, h - HorzBarHeight());
        AddWidget(m_VertScroll);
    }
    ClampSelection();
    // The caret goes to the end of the loaded text and stays hidden until the box gains focus.
    SetCaretPos(int(m_Text.size()), true);
    m_Caret->AddFlags(FlagHidden);
}

void CEditWidget::DoDraw(graphics::CRenderer* renderer)
{
    if (!m_Font)
        return;
    // Children are clipped to the box, and the text is then clipped to the area inside the insets.
    renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y)));
    CWidget::DoDraw(renderer);
    misc::Rect<int> rect = GetTextRect();
    renderer->SetClipPoly(misc::Poly4FromRect(
        misc::Rect<float>(m_TextInsets.left, m_TextInsets.top, float(rect.width), float(rect.height))));
    ClampSelection();
    // The renderer takes an inclusive last index, so a selection of 2..5 is drawn as 2..4; an
    // unfocused box shows no selection.
    const bool selection = IsFocused() && m_SelStart != m_SelEnd;
    renderer->RenderText(m_Font, m_Text, rect, unsigned(GetTextFlags()), unsigned(m_Text.size()),
                         m_Colors[EditColorText], graphics::Color(0u),
                         selection ? m_Colors[EditColorSelectedText] : graphics::Color(0u),
                         selection ? m_Colors[EditColorSelection] : graphics::Color(0u),
                         selection ? m_SelStart : -1, selection ? m_SelEnd - 1 : -1);
}

} // namespace qz::gui
