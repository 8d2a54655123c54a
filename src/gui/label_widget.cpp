/*
 * Implements a text label. Load reads font and underline from a label template, and text,
 * wrapping, justification and scale from the node, then grows the widget to fit. The preferred
 * size measures the text inside the inset rectangle and multiplies it by the font scale. Update
 * turns the scale into the widget's rotation matrix, and drawing divides the text rectangle by the
 * same scale.
 */
#include "gui/label_widget.h"

#include "core/settings_group.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "misc/math.h"
#include "misc/string_conversion.h"

namespace qz::gui {

namespace {

// Words are found anywhere in the text. Left, right, center are checked in that priority for the
// horizontal flag, and top, bottom, center for the vertical one; "center" alone sets both centre
// flags, "top left" sets left and top.
int JustificationFlags(const std::string& text)
{
    auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    int flags = 0;
    if (has("left"))
        flags |= CLabelWidget::TextLeft;
    else if (has("right"))
        flags |= CLabelWidget::TextRight;
    else if (has("center"))
        flags |= CLabelWidget::TextCenterH;
    if (has("top"))
        flags |= CLabelWidget::TextTop;
    else if (has("bottom"))
        flags |= CLabelWidget::TextBottom;
    else if (has("center"))
        flags |= CLabelWidget::TextCenterV;
    return flags;
}

} // namespace

CWidget* CreateLabelWidget()
{
    return new CLabelWidget();
}

CLabelWidget::CLabelWidget() : CLabelWidget(nullptr, std::u16string(), WidgetId(), 0, 0) {}

CLabelWidget::CLabelWidget(graphics::CFont* font, const std::u16string& text, const WidgetId& id, int layer,
                           uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Font(font)
{
    SetText(text);
}

CLabelWidget::~CLabelWidget() = default;

void CLabelWidget::SetFontScale(float scale)
{
    // The range 0.1 to 100 keeps DoDraw's division by the scale away from zero.
    m_FontScale = misc::Clamp(scale, 0.1f, 100.f);
}

void CLabelWidget::SetJustifications(int h, int v)
{
    // Values other than -1, 0 and 1 leave that axis without a flag.
    m_TextFlags = 0;
    if (h == JustifyLeft)
        m_TextFlags |= TextLeft;
    else if (h == JustifyRight)
        m_TextFlags |= TextRight;
    else if (h == JustifyCenterH)
        m_TextFlags |= TextCenterH;
    if (v == JustifyTop)
        m_TextFlags |= TextTop;
    else if (v == JustifyBottom)
        m_TextFlags |= TextBottom;
    else if (v == JustifyCenterV)
        m_TextFlags |= TextCenterV;
}

misc::Rect<int> CLabelWidget::GetTextRect() const
{
    const Insets<float>& in = GetInsets();
    // Example: size 100.7x30 with insets of 2 on every side gives (2, 2, 96, 26).
    return misc::Rect<int>(misc::TruncateToInt(in.left), misc::TruncateToInt(in.top),
                           misc::TruncateToInt(m_Size.x - in.right - in.left),
                           misc::TruncateToInt(m_Size.y - in.bottom - in.top));
}

misc::Vector<float> CLabelWidget::GetPreferredSize() const
{
    if (!m_Font)
        return {0.f, 0.f};
    graphics::CTextRender text;
    const misc::Rect<int> rect = GetTextRect();
    const std::u16string& s = GetText();
    misc::Vector<float> size;
    if (m_WordBreak) {
        // The last character's box is in the rectangle's coordinates: its top includes the top inset.
        misc::Rect<int> box(rect.x, rect.y, 0, 0);
        // The bottom edge of the last character's box gives the wrapped height; the width stays
        // the rectangle's. An empty text passes index -1.
        text.GetCharPos(m_Font, s.c_str(), rect, unsigned(m_TextFlags | TextWordBreak), 0, int(s.size()) - 1, box);
        size = {float(rect.width), float(box.y + box.height)};
    } else {
        misc::Vector<int> measured;
        text.GetTextSize(m_Font, s.c_str(), rect, unsigned(m_TextFlags), 0, measured);
        size = misc::Vector<float>(measured);
    }
    const Insets<float>& in = GetInsets();
    // Only the text part is scaled: 40x10 text at scale 2 with insets of 5 on each side gives
    // 90x30.
    return {in.left + in.right + size.x * m_FontScale, in.top + in.bottom + size.y * m_FontScale};
}

void CLabelWidget::ResizeToFitText(bool exact)
{
    misc::Vector<float> size = GetPreferredSize();
    if (!exact)
        size = {std::max(size.x, m_Size.x), std::max(size.y, m_Size.y)};
    SetSize(size.x, size.y);
}

void CLabelWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("label_template", "id", node.GetValue("label_template"), false);
    m_Font = core::CFontManager::Instance().GetItem(style.GetValue("font").c_str());
    style.ReadValue("label_underline", m_Underline);
    SetText(misc::AnsiToWide(node.GetValue("text")));
    node.ReadValue("multi_string_flag", m_WordBreak);
    m_TextFlags = JustificationFlags(node.GetValue("justification"));
    CWidget::Load(node, templates);
    // The style's scale applies first and the node's second, so a node value overrides its
    // template; values at or below 0.001 are skipped.
    for (const core::CSettingsGroup* group : {&style, &node}) {
        const float scale = group->GetValue<float>("label_font_scale");
        if (scale > 0.001f)
            SetFontScale(scale);
    }
    // Fitting runs last so it measures the final font, text, flags and scale.
    ResizeToFitText(false);
}

void CLabelWidget::DoUpdate()
{
    // The rotation matrix is rebuilt from the font scale on every update.
    SetRotation(misc::MatrixScale(m_FontScale, m_FontScale));
}

void CLabelWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    if (!m_Font)
        return;
    misc::Rect<int> rect = GetTextRect();
    // Example: a 96-wide rectangle at scale 2 becomes 48 wide.
    rect.width = misc::TruncateToInt(float(rect.width) / m_FontScale);
    rect.height = misc::TruncateToInt(float(rect.height) / m_FontScale);
    unsigned flags = unsigned(m_TextFlags);
    if (m_WordBreak)
        flags |= TextWordBreak;
    if (m_Underline)
        flags |= TextUnderline;
    renderer->RenderText(m_Font, GetText(), rect, flags, 0, graphics::Color(255, 255, 255, 255), m_BackColor,
                         graphics::Color(0u), graphics::Color(0u), -1, -1);
}

} // namespace qz::gui
