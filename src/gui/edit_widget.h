#pragma once
#include <deque>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/insets.h"
#include "gui/widget.h"
#include "misc/color.h"
#include "misc/rect.h"

namespace qz::graphics {
class CFont;
}

namespace qz::gui {

class CImageWidget;
class CScrollWidget;

// The text input box: one font, a caret, a selection, keyboard editing, clipboard keys, undo and
// redo and a character limit, over a background image, with optional scroll bars. Reports
// "text_changed" after every edit, "got_focus" and "lost_focus" when its window moves the focus.
class CEditWidget : public CWidget {
public:
    enum EditColors : int { EditColorText = 0, EditColorSelectedText = 1, EditColorSelection = 2 };

    CEditWidget(const graphics::CImage& back, const graphics::CImage& caret, const std::u16string& text,
                graphics::CFont* font, const Insets<float>& insets, const WidgetId& id, int layer,
                uint32_t broadcastMask);
    ~CEditWidget() override;

    // Settings shared by every edit box of the process.
    // The clipboard keys (Ctrl+C, Ctrl+V, Ctrl+X and the copy of Delete) work while this is on.
    static void SetKeyOption(bool clipboardKeys);
    static void SetKeyOption(int clipboardKeys) { SetKeyOption(clipboardKeys != 0); }
    static bool GetKeyOption();
    // Typed characters found in this text are refused (pasted text is not filtered). The text is
    // copied, so callers may pass a temporary.
    static void SetRefusedChars(const std::u16string& chars);
    static const std::u16string& GetRefusedChars();
    // The game's start-up names the refused-characters setting this way; it is the same setting.
    static void SetExtraAllowedChars(const std::u16string& chars) { SetRefusedChars(chars); }

    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void SetFocused(bool focused) override;
    virtual void OnTextChanged();

    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_Text; }
    void SetMaxChars(unsigned maxChars) { m_MaxChars = int(maxChars > 0x7FFFFFFFu ? 0x7FFFFFFFu : maxChars); }
    int GetMaxChars() const { return m_MaxChars; }
    void SetTextJustification(int justification);
    // Slots other than the three EditColors are ignored.
    void SetEditColors(int slot, const graphics::Color& color);
    const graphics::Color& GetEditColor(EditColors slot) const { return m_Colors[slot]; }
    void SelectText(int from, int to);
    void SetMultiline(bool multiline) { m_Multiline = multiline; }
    bool IsMultiline() const { return m_Multiline; }

    int GetCaretPos() const { return m_CaretPos; }
    int GetSelStart() const { return m_SelStart; }
    int GetSelEnd() const { return m_SelEnd; }
    int GetTextFlags() const { return m_HorzFlags | m_VertFlags; }
    graphics::CFont* GetFont() const { return m_Font; }
    CImageWidget* GetCaret() const { return m_Caret.get(); }
    CImageWidget* GetBack() const { return m_Back.get(); }
    CScrollWidget* GetHorzScroll() const { return m_HorzScroll.get(); }
    CScrollWidget* GetVertScroll() const { return m_VertScroll.get(); }
    // The rectangle the text is laid out in, in box coordinates (moved by the scroll values).
    misc::Rect<int> GetTextRect() const;
    // The caret position under a point in box coordinates.
    int PositionAt(const misc::Vector<int>& pos) const;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    // Whole texts for undo and redo; the current text is entry m_Current - 1.
    class History {
    public:
        static constexpr size_t kLimit = 40;
        void Add(const std::u16string& text);
        bool CanUndo() const { return m_Current >= 2; }
        bool CanRedo() const { return m_Current < m_Texts.size(); }
        const std::u16string& Undo() { return m_Texts[--m_Current - 1]; }
        const std::u16string& Redo() { return m_Texts[m_Current++]; }
        size_t Size() const { return m_Texts.size(); }

    private:
        std::deque<std::u16string> m_Texts;
        size_t m_Current = 0;
    };

    void SetCaretPos(int pos, bool scroll);
    // The rectangle of the character a caret at pos stands by, and whether the caret is after it.
    bool MeasureCaretChar(int pos, misc::Rect<int>& rect, bool& after) const;
    void ScrollToShow(const misc::Rect<int>& charRect);
    void ApplyText();
    void TextChangedStep();
    void ClampSelection();
    void EraseSelection();
    void CollapseSelection() { m_SelStart = m_SelEnd = m_CaretPos; }
    void MoveCaretSelecting(int pos, bool extend, bool anchorAtStart);
    bool CanTakeChar(char16_t ch) const;
    float HorzScrollValue() const;
    float VertScrollValue() const;
    float HorzBarHeight() const;
    float VertBarWidth() const;
    bool IsClipboardKey(int key) const;
    bool HandleControlKey(int key);

    History m_History;
    graphics::CFont* m_Font;
    std::u16string m_Text;
    int m_HorzFlags = 0x20;
    int m_VertFlags = 0x200;
    Insets<float> m_TextInsets;
    int m_MaxChars = 0;
    graphics::Color m_Colors[3];
    boost::intrusive_ptr<CImageWidget> m_Back;
    boost::intrusive_ptr<CImageWidget> m_Caret;
    boost::intrusive_ptr<CScrollWidget> m_HorzScroll;
    boost::intrusive_ptr<CScrollWidget> m_VertScroll;
    bool m_Multiline = false;
    int m_CaretPos = 0;
    int m_SelStart = 0;
    int m_SelEnd = 0;
    bool m_Selecting = false;
};

using EditWidgetPtr = boost::intrusive_ptr<CEditWidget>;

CWidget* CreateEditWidget();

} // namespace qz::gui
