/*
 * Implements a list widget that lays out, colours and draws its line labels itself. Adding,
 * removing or resizing recomputes the scroll range and then the line layout, so each line's offset
 * is its index times the line height minus the scroll offset. Mouse moves and clicks find a line
 * by testing each label's polygon, then recolour every line from the hover index, the selection
 * index and the colour map. The scroll bar's value counts lines, and its value_changed action
 * turns that value into a pixel offset. Load reads a style template, may replace the bar and
 * background, then sizes the list to its preferred size and places both again.
 */
#include "gui/list_widget.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/scroll_widget.h"
#include "gui/widget_sound.h"
#include "misc/math.h"
#include "misc/poly.h"
#include "misc/string_conversion.h"

namespace qz::gui {

namespace {

// Colour returned for any role that SetListColors has not filled.
const graphics::Color kWhite(255, 255, 255, 255);

} // namespace

CWidget* CreateListWidget()
{
    // An empty image, no scroll bar and no font: AddLine drops every line until Load supplies a
    // font.
    return new CListWidget(graphics::CImage(), nullptr, nullptr, WidgetId(), 0, 0);
}

CListWidget::CListWidget(const graphics::CImage& back, const boost::intrusive_ptr<CScrollWidget>& scroll,
                         graphics::CFont* font, const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Scroll(scroll), m_Font(font)
{
    m_Back = new CImageWidget(back, WidgetId(), 0, 0);
    const misc::Vector<float> b = m_Back->GetSize();
    const misc::Vector<float> s = m_Scroll ? m_Scroll->GetSize() : misc::Vector<float>();
    // The width is the background's plus the bar's, and the height is the taller of the two; e.g.
    // a 200x100 background and a 16x120 bar give 216x120.
    SetSize(b.x + s.x, std::max(b.y, s.y));
    // The background gets the width left of the bar, and the bar starts hidden.
    PlaceBackAndScroll(b.x);
}

CListWidget::~CListWidget()
{
    m_Colors.clear();
    m_Lines.clear();
    m_Back = nullptr;
    m_Scroll = nullptr;
}

void CListWidget::PlaceBackAndScroll(float backWidth)
{
    graphics::CImage& image = m_Back->GetImage();
    // The two flags are OR-ed onto the image's existing flags, so flags already set are kept.
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    // Anchored on every side, so the background follows the list's size.
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    m_Back->SetSize(backWidth, m_Size.y);
    AddWidget(m_Back);
    // The local holder keeps a reference to the bar while it is configured and added.
    if (const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll) {
        // Starts hidden and disabled at value zero; UpdateScrollRange later decides whether the
        // lines need it.
        bar->AddFlags(FlagHidden | FlagDisabled);
        bar->SetValue(0.f);
        bar->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
        // Placed at the background's right edge, with zero width until layout gives it one.
        bar->SetOffset(m_Back->GetSize().x, 0.f);
        bar->SetSize(0.f, m_Size.y);
        AddWidget(bar);
    }
}

float CListWidget::LineHeight() const
{
    // The font's pixel height plus the label's top and bottom insets, e.g. 14 + 2 + 2 = 18;
    // without a font the height is zero, and layout and scrolling then do nothing.
    return m_Font ? float(m_Font->PixHeight) + m_LabelInsets.top + m_LabelInsets.bottom : 0.f;
}

int CListWidget::SelectedLineIndex() const
{
    // With 3 lines, a stored index of 3 or -2 gives -1.
    return m_SelectedLine >= 0 && size_t(m_SelectedLine) < m_Lines.size() ? m_SelectedLine : -1;
}

graphics::Color CListWidget::GetListColor(int role) const
{
    const auto it = m_Colors.find(role);
    return it == m_Colors.end() ? kWhite : it->second;
}

void CListWidget::AddLine(const std::u16string& text)
{
    // Without a font no label is made, so the text is dropped.
    if (!m_Font)
        return;
    boost::intrusive_ptr<CLabelWidget> line(new CLabelWidget(m_Font, text, WidgetId(), 0, 0));
    // A new line takes the list's current justification.
    line->SetJustifications(m_JustificationH, m_JustificationV);
    m_Lines.push_back(line);
    // Recomputes the bar and lays out every line again, which places the new one.
    UpdateScrollRange();
}

void CListWidget::AddLinesFrom(const core::CSettingsGroup& strings)
{
    const core::SettingsName element("string");
    for (const auto& child : strings.GetChildren())
        if (child && child->GetId() == element)
            AddLine(misc::AnsiToWide(child->GetValue("text")));
}

void CListWidget::RemoveLine(unsigned index)
{
    // An out-of-range index does nothing.
    if (index >= m_Lines.size())
        return;
    // Keeps the list alive through the selection notification, in case the parent drops it. The
    // holder is made only when something already holds a reference, so a list nothing owns is not
    // deleted by it.
    const boost::intrusive_ptr<CListWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // The hovered label gets the normal colour back before it leaves the vector, since
    // RefreshColors only touches labels that are still in it.
    if (int(index) == m_OverLine) {
        m_Lines[index]->SetColor(GetListColor(ListColorTextNormal));
        m_OverLine = -1;
    }
    m_Lines.erase(m_Lines.begin() + std::ptrdiff_t(index));
    if (int(index) == m_SelectedLine)
        SelectLine(-1, true);
    else if (m_SelectedLine > int(index))
        SelectLine(m_SelectedLine - 1, true);
    UpdateScrollRange();
    LayOutLines();
}

void CListWidget::ClearLines()
{
    // Resets the hovered label's colour before the labels go. The stored selection index is not
    // cleared, but SelectedLineIndex reports it as -1 once there are no lines.
    if (m_OverLine >= 0 && size_t(m_OverLine) < m_Lines.size())
        m_Lines[size_t(m_OverLine)]->SetColor(GetListColor(ListColorTextNormal));
    m_OverLine = -1;
    m_Lines.clear();
    UpdateScrollRange();
}

void CListWidget::SetLine(unsigned index, const std::u16string& text)
{
    // An out-of-range index is ignored; the label keeps its colour and place.
    if (index < m_Lines.size())
        m_Lines[index]->SetText(text);
}

std::u16string CListWidget::GetLine(unsigned index) const
{
    return index < m_Lines.size() ? m_Lines[index]->GetText() : std::u16string();
}

unsigned CListWidget::FindLine(const std::u16string& text) const
{
    // Linear search that returns the first exact match, or kNoLine when there is none.
    for (size_t i = 0; i < m_Lines.size(); ++i)
        if (m_Lines[i]->GetText() == text)
            return unsigned(i);
    return kNoLine;
}

void CListWidget::SelectLine(int index, bool notify)
{
    // An index past the last line leaves the selection unchanged. Any negative index is stored as
    // given and means no selection.
    if (index >= int(m_Lines.size()))
        return;
    m_SelectedLine = index;
    // Colours change at once; hover wins over selection in RefreshColors.
    RefreshColors();
    if (notify)
        OnLineSelected();
}

void CListWidget::OnLineSelected()
{
    // Reported to the parent only, so a list without a parent selects silently.
    if (m_Parent)
        m_Parent->OnChildAction("line_selected", this);
}

void CListWidget::SetLineJustifications(int h, int v)
{
    m_JustificationH = h;
    m_JustificationV = v;
    for (const auto& line : m_Lines)
        line->SetJustifications(h, v);
}

void CListWidget::SetListColors(int role, const graphics::Color& color)
{
    // Only roles 0 to 3 are stored.
    if (role < ListColorTextNormal || role > ListColorSelection) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "SetListColors: no colour slot %d", role);
        return;
    }
    m_Colors[role] = color;
}

float CListWidget::CalcHeightToFitLines(unsigned n) const
{
    if (!m_Font)
        return 0.f;
    // E.g. top and bottom insets of 4 with an 18-pixel line height and n = 5 give 98.
    return m_Insets.top + m_Insets.bottom + float(n) * LineHeight();
}

float CListWidget::GetScrollWidth() const
{
    return m_Scroll ? m_Scroll->GetSize().x : 0.f;
}

void CListWidget::RefreshColors()
{
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        int role = ListColorTextNormal;
        // Hover takes precedence, so a line that is both hovered and selected gets the over
        // colour.
        if (int(i) == m_OverLine)
            role = ListColorTextOver;
        else if (int(i) == m_SelectedLine)
            role = ListColorTextSelected;
        m_Lines[i]->SetColor(GetListColor(role));
    }
}

void CListWidget::LayOutLines()
{
    if (!m_Font)
        return;
    // B is the background's width, so the labels span the background but not a shown bar.
    const float h = LineHeight(), B = m_Back ? m_Back->GetSize().x : 0.f;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        CLabelWidget& line = *m_Lines[i];
        // The list's side insets are added to the label's own, so the text starts inside the list;
        // the top inset goes into the offset instead.
        Insets<float> in = m_LabelInsets;
        in.left += m_Insets.left;
        in.right += m_Insets.right;
        line.SetInsets(in);
        line.SetSize(B, h);
        line.SetOffset(0.f, m_Insets.top + float(i) * h - m_ScrollOffset);
    }
}

void CListWidget::UpdateScrollRange()
{
    const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll;
    const float h = LineHeight();
    // Without a line height there is nothing to count lines by.
    if (!bar || !m_Font || h <= 0.f)
        return;
    // The number of visible rows as a fraction: a height of 100, insets of 4 and 4 and 18-pixel
    // lines give about 5.1.
    const float visible = (m_Size.y - m_Insets.top - m_Insets.bottom) / h;
    const float lines = float(m_Lines.size());
    // An empty list resets the offset and the bar; the test below then hides the bar whenever any
    // row is visible.
    if (m_Lines.empty()) {
        m_ScrollOffset = 0.f;
        bar->SetValue(0.f);
        bar->SetMaxValue(0.f);
    }
    // The bar is hidden only when strictly more rows fit than there are lines: with 5.1 visible
    // rows it hides for 5 lines and shows for 6.
    if (visible > lines) {
        bar->AddFlags(FlagHidden | FlagDisabled);
        // With the bar hidden, the background widens to the full list width.
        if (m_Back)
            m_Back->SetSize(m_Size.x, m_Back->GetSize().y);
    } else {
        if (m_Back)
            m_Back->SetSize(m_Size.x - bar->GetSize().x, m_Back->GetSize().y);
        bar->RemFlags(FlagHidden | FlagDisabled);
        // The maximum is the line count and the page is the whole visible rows, so the value
        // counts lines; e.g. 6 lines and 5.1 visible rows give a maximum of 6 and a page of 5.
        bar->SetMaxValue(lines);
        bar->SetPageSize(std::trunc(visible));
    }
    // Laid out again because the background width may just have changed.
    LayOutLines();
}

void CListWidget::SetSize(float w, float h)
{
    // The base size is set first, since both layout steps read m_Size.
    CWidget::SetSize(w, h);
    LayOutLines();
    UpdateScrollRange();
}

misc::Vector<float> CListWidget::GetPreferredSize() const
{
    // The width fits the widest label plus the insets and the bar, but is never less than the
    // background texture. The height fits m_ListHeight rows when there is a font.
    float widest = 0.f;
    for (const auto& line : m_Lines)
        widest = std::max(widest, line->GetPreferredSize().x);
    const misc::Vector<float> bar = m_Scroll ? m_Scroll->GetPreferredSize() : misc::Vector<float>();
    const misc::Vector<int> texture = m_Back ? m_Back->GetImage().GetTextureSize() : misc::Vector<int>();
    float w = std::max(m_Insets.left + m_Insets.right + widest + bar.x, float(texture.x));
    float h = std::max(bar.y, float(texture.y));
    // E.g. a list height of 5, 18-pixel lines and insets of 4 and 4 give at least 98.
    if (m_Font)
        h = std::max(h, m_Insets.top + float(m_ListHeight) * LineHeight() + m_Insets.bottom);
    return {w, h};
}

void CListWidget::OnChildAction(const char* name, CWidget* sender)
{
    CWidget::OnChildAction(name, sender);
    // Only a value change from the list's own bar moves the lines.
    if (sender && sender == m_Scroll.get() && m_Font && IsEventName(name, "value_changed")) {
        // The bar's value in lines times the line height: a value of 2 with 18-pixel lines scrolls
        // 36 pixels, and the offset is never negative.
        m_ScrollOffset = std::max(0.f, m_Scroll->GetValue() * LineHeight());
        LayOutLines();
    }
}

int CListWidget::LineAt(const misc::Vector<int>& pos) const
{
    // The lines are laid out in list coordinates, the insets already taken into their places.
    const misc::Vector<float> p(float(pos.x), float(pos.y));
    // Returns the first label that contains the point, or -1 when none does.
    for (size_t i = 0; i < m_Lines.size(); ++i)
        if (misc::IsContains(m_Lines[i]->GetPoly(), p))
            return int(i);
    return -1;
}

bool CListWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // The base widget, and through it children such as the bar, gets the click first.
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    // Held because the selection notification may make the parent release the list.
    const boost::intrusive_ptr<CListWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Clicks at or right of the background's width land on the shown bar and are left unhandled.
    if (m_Scroll && !m_Scroll->HasFlags(FlagHidden) && m_Back && float(pos.x) >= m_Back->GetSize().x)
        return false;
    const int line = LineAt(pos);
    // A click between lines still counts as handled, but it changes no selection.
    if (line >= 0) {
        PlayWidgetSound(m_SoundOnSelect);
        SelectLine(line, true);
    }
    RefreshColors();
    return true;
}

bool CListWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    const bool taken = CWidget::OnMouseMove(pos, modifiers, pass);
    // Hover is recomputed on every move and is -1 off any line, so leaving the lines clears the
    // over colour.
    m_OverLine = LineAt(pos);
    RefreshColors();
    // Consumed unless the event is passing through; when it is, it counts only if the base took
    // it.
    return !pass || taken;
}

bool CListWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    if (CWidget::OnMouseWheel(pos, steps, modifiers, pass))
        return true;
    const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll;
    if (!bar)
        return false;
    // The wheel always goes to the bar, shown or not, and counts as handled.
    bar->OnMouseWheel(pos, steps, modifiers, pass);
    return true;
}

void CListWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // The style is the template whose id matches the node's list_template value.
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("list_template", "id", node.GetValue("list_template"), false);
    ReadWidgetSound(style, "sound_on_select", m_SoundOnSelect);
    const core::CSettingsGroup& insets = style.GetNamedChild("insets");
    // The brace order is left, right, top, bottom.
    SetInsets(Insets<float>{insets.GetValue<float>("left"), insets.GetValue<float>("right"),
                            insets.GetValue<float>("top"), insets.GetValue<float>("bottom")});
    const core::CSettingsGroup& labelInsets = style.GetNamedChild("label_insets");
    labelInsets.ReadValue("left", m_LabelInsets.left);
    labelInsets.ReadValue("top", m_LabelInsets.top);
    labelInsets.ReadValue("right", m_LabelInsets.right);
    labelInsets.ReadValue("bottom", m_LabelInsets.bottom);
    // The key order matches the ListColors roles 0 to 3, so the role is the array index.
    const char* colorKeys[] = {"color_text_normal", "color_text_selected", "color_text_over", "color_selection"};
    for (int role = 0; role < 4; ++role)
        SetListColors(role, style.GetValue<graphics::Color>(colorKeys[role]));
    // The font is read before the lines: AddLinesFrom below drops every line when this lookup
    // gives no font.
    m_Font = core::CFontManager::Instance().GetItem(style.GetValue("font").c_str());
    // A value below 1 becomes 5.
    SetListHeight(node.GetValue<int>("list_height"));
    // The constructor's background and scroll bar stay in the tree behind the new ones.
    if (!style.GetValue("scroll_template").empty()) {
        // A new bar replaces the one held. Its wheel factor is 1, and its button step is 1 when
        // there is a font, matching a value that counts lines.
        m_Scroll = new CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(), graphics::CImage(),
                                     true, WidgetId(), 0, 0);
        m_Scroll->Load(style, templates);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetMouseWheelK(1.f);
        if (m_Font)
            m_Scroll->SetButtonValue(1.f);
    }
    // Lines are added before the background is replaced and the size is set; the SetSize below
    // lays them out again.
    AddLinesFrom(node.GetNamedChild("strings"));
    m_Back = new CImageWidget(WidgetId(style.GetValue("background").c_str()), WidgetId(), 0, 0);
    const std::string& justification = style.GetValue("justification");
    auto has = [&](const char* word) { return justification.find(word) != std::string::npos; };
    // Each word is matched anywhere in the string, in the order left, right, then center, and
    // "center" can set both axes; e.g. "top center" gives centred horizontally and top vertically.
    if (has("left"))
        m_JustificationH = JustifyLeft;
    else if (has("right"))
        m_JustificationH = JustifyRight;
    else if (has("center"))
        m_JustificationH = JustifyCenterH;
    if (has("top"))
        m_JustificationV = JustifyTop;
    else if (has("bottom"))
        m_JustificationV = JustifyBottom;
    else if (has("center"))
        m_JustificationV = JustifyCenterV;
    // The selection is taken from the node and the parent is notified; an index past the lines is
    // ignored.
    SelectLine(node.GetValue<int>("selected"), true);
    CWidget::Load(node, templates);

    // Sized to the preferred size, which counts m_ListHeight rows, the new bar and the new
    // background.
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    // The background's width leaves room for the bar whether or not it ends up shown;
    // UpdateScrollRange widens it again when the bar hides.
    PlaceBackAndScroll(m_Size.x - GetScrollWidth());
    // Placing the bar hid it: the range decides again whether the lines need it.
    UpdateScrollRange();
}

void CListWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    // The clip's right edge stops before a shown bar, using the bar's preferred width.
    float right = m_Size.x - m_Insets.right;
    if (m_Scroll && !m_Scroll->HasFlags(FlagHidden))
        right -= m_Scroll->GetPreferredSize().x;
    // The clip is the rectangle inside the insets; the fill and the labels drawn after it are cut
    // to it.
    renderer->SetClipPoly(misc::Poly4FromRect(
        misc::Rect<float>(m_Insets.left, m_Insets.top, right - m_Insets.left, m_Size.y - m_Insets.bottom - m_Insets.top)));
    // A stored index that names no line draws no fill.
    const int selected = SelectedLineIndex();
    if (selected >= 0) {
        // The line spans the background; the clip keeps the fill inside the insets.
        renderer->RenderFilledPoly4(m_Lines[size_t(selected)]->GetPoly(), GetListColor(ListColorSelection));
    }
    // The lines are drawn after the fill so the text sits on top; they are drawn here because they
    // are not children.
    for (const auto& line : m_Lines)
        line->Draw(renderer);
}

} // namespace qz::gui
