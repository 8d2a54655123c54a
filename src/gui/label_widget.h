/*
 * Declares the label widget with its justification values and text flag bits. The label keeps a
 * localised string and a font pointer that may be null. Its wrapping and underline booleans are
 * kept apart from the stored justification flags and are added to them only when drawing.
 */
#pragma once
#include <string>

#include "gui/widget.h"
#include "misc/color.h"
#include "misc/string_table.h"

namespace qz::graphics {
class CFont;
}

namespace qz::gui {

// SetJustifications maps -1, 0 and 1 to the left, centre and right flags, and the vertical values
// likewise.
enum JustificationH : int { JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1 };
enum JustificationV : int { JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1 };

// One localised text in one font inside the widget's rectangle, drawn above its children.
class CLabelWidget : public CWidget {
public:
    // Bits passed to the text renderer; m_TextFlags stores only the justification bits, while
    // TextWordBreak and TextUnderline come from the booleans.
    enum TextFlags {
        TextWordBreak = 8,
        TextLeft = 0x20,
        TextCenterH = 0x40,
        TextRight = 0x80,
        TextTop = 0x100,
        TextCenterV = 0x200,
        TextBottom = 0x400,
        TextUnderline = 0x1000,
    };

    CLabelWidget();
    CLabelWidget(graphics::CFont* font, const std::u16string& text, const WidgetId& id, int layer,
                 uint32_t broadcastMask);
    ~CLabelWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    void SetText(const std::u16string& text) { m_Text.Assign(text); }
    // Drawing and measuring both use this translated form.
    const std::u16string& GetText() const { return m_Text.GetTranslated(); }
    void SetFontScale(float scale);
    float GetFontScale() const { return m_FontScale; }
    void SetWordBreak(bool wrap) { m_WordBreak = wrap; }
    void SetJustifications(int h, int v);
    int GetTextFlags() const { return m_TextFlags; }
    void SetBackColor(const graphics::Color& color) { m_BackColor = color; }
    void ResizeToFitText(bool exact);
    graphics::CFont* GetFont() const { return m_Font; }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;
    misc::Rect<int> GetTextRect() const;

    misc::CLocalString m_Text;
    graphics::CFont* m_Font = nullptr;
    graphics::Color m_BackColor{0, 0, 0, 0};
    int m_TextFlags = 0;
    float m_FontScale = 1.f;
    bool m_WordBreak = false;
    bool m_Underline = false;
};

CWidget* CreateLabelWidget();

} // namespace qz::gui
