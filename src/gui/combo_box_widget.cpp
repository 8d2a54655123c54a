/*
 * Builds a drop-down box from four parts: a label showing the chosen line, an open button, a
 * background image and a list. Load builds all four from a "combobox_template" style; before Load
 * only a bare list exists, and the line operations forward to it. Showing the list clears its
 * hidden and disabled flags and grows the widget to the button height plus the list height; hiding
 * shrinks it back to the button height. A "line_selected" report from the list closes it, copies
 * the line into the label and passes the report on to the parent.
 */
#include "gui/combo_box_widget.h"

#include <algorithm>

#include "core/settings_group.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/scroll_widget.h"
#include "gui/widget_sound.h"
#include "misc/poly.h"

namespace qz::gui {

namespace {

// The list counts as closed only while both flags are set; clearing either one makes IsListShown
// true.
constexpr uint32_t kClosed = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

} // namespace

CWidget* CreateComboBoxWidget()
{
    return new CComboBoxWidget(WidgetId(), 0, 0);
}

CComboBoxWidget::CComboBoxWidget(const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseDown),
      m_List(new CListWidget(graphics::CImage(), nullptr, nullptr, WidgetId(), 0, 0))
{
}

CComboBoxWidget::~CComboBoxWidget()
{
    m_List = nullptr;
    m_Back = nullptr;
    m_Button = nullptr;
    m_Label = nullptr;
}

unsigned CComboBoxWidget::EnumLines() const { return m_List->EnumLines(); }
void CComboBoxWidget::AddLine(const std::u16string& text) { m_List->AddLine(text); }
std::u16string CComboBoxWidget::GetLine(unsigned index) const { return m_List->GetLine(index); }
unsigned CComboBoxWidget::FindLine(const std::u16string& text) const { return m_List->FindLine(text); }
void CComboBoxWidget::SetLine(unsigned index, const std::u16string& text) { m_List->SetLine(index, text); }
void CComboBoxWidget::RemoveLine(unsigned index) { m_List->RemoveLine(index); }
int CComboBoxWidget::GetSelectedLine() const { return m_List->GetSelectedLine(); }

bool CComboBoxWidget::IsListShown() const
{
    return (m_List->GetFlags() & kClosed) != kClosed;
}

float CComboBoxWidget::ButtonHeight() const
{
    // Zero before Load, when there is no button.
    return m_Button ? m_Button->GetSize().y : 0.f;
}

// The text of the list's selection, empty when the stored index names no line.
void CComboBoxWidget::ShowSelectedText()
{
    if (!m_Label)
        return;
    const int selected = m_List->GetSelectedLine();
    // A negative index, meaning no selection, clears the label.
    m_Label->SetText(selected >= 0 ? m_List->GetLine(unsigned(selected)) : std::u16string());
}

void CComboBoxWidget::ClearLines()
{
    m_List->ClearLines();
    if (m_Label)
        m_Label->SetText(std::u16string());
    // The parent hears "line_selected" even after a clear, so it can react to the empty selection.
    OnLineSelected();
}

void CComboBoxWidget::SelectLine(int index, bool notify)
{
    // While the widget is reference counted, this keeps it alive for the whole call, since a
    // notification can reach the parent. A widget with a zero count is not wrapped, because
    // releasing the pointer would drop the count back to zero.
    const boost::intrusive_ptr<CComboBoxWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // The local copy keeps the list alive even if m_List is replaced while the selection is being
    // reported.
    const boost::intrusive_ptr<CListWidget> list = m_List;
    list->SelectLine(index, notify);
    // With notify set, closing the list and updating the label are left to the list's
    // "line_selected" report, which OnChildAction handles.
    if (notify)
        return;
    ShowList(false);
    ShowSelectedText();
}

void CComboBoxWidget::ShowList(bool show)
{
    const boost::intrusive_ptr<CListWidget> list = m_List;
    if (show) {
        list->SetFlags(list->GetFlags() & ~kClosed);
        // Example: a button 24 high and a list 120 high give a widget 144 high, with the list
        // placed at y = 24 under the button.
        SetSize(m_Size.x, ButtonHeight() + list->GetSize().y);
        list->SetOffset(0.f, ButtonHeight());
        // Only showing is reported to the parent; hiding sends nothing.
        if (m_Parent)
            m_Parent->OnChildAction("list_showed", this);
    } else {
        list->AddFlags(kClosed);
        SetSize(m_Size.x, ButtonHeight());
    }
}

void CComboBoxWidget::OnLineSelected()
{
    if (m_Parent)
        m_Parent->OnChildAction("line_selected", this);
}

// The height argument is ignored: the height always follows the button and whether the list is
// shown.
void CComboBoxWidget::SetSize(float w, float)
{
    float h = ButtonHeight();
    if (IsListShown())
        h += m_List->GetSize().y;
    CWidget::SetSize(w, h);
}

misc::Vector<float> CComboBoxWidget::GetPreferredSize() const
{
    // Example: a list preferring 150 with a 16 wide scroll bar gives 134. A 120 wide background
    // and a 100 wide label keep it at 134, and a 24 wide button makes the preferred width 158. The
    // preferred height is the button's height.
    float w = m_List->GetPreferredSize().x - m_List->GetScrollWidth();
    if (m_Back) {
        const misc::Vector<int> t = m_Back->GetImage().GetTextureSize();
        w = std::max(w, float(t.x));
    }
    if (m_Label)
        w = std::max(w, m_Label->GetPreferredSize().x);
    const misc::Vector<float> button = m_Button ? m_Button->GetPreferredSize() : misc::Vector<float>();
    return {w + button.x, button.y};
}

void CComboBoxWidget::OnChildAction(const char* name, CWidget* sender)
{
    CWidget::OnChildAction(name, sender);
    if (!sender)
        return;
    const boost::intrusive_ptr<CComboBoxWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Only reports from the list itself or from the button are acted on; reports from other
    // children stop after the base handling.
    if (sender == m_List.get() && IsEventName(name, "line_selected")) {
        ShowList(false);
        ShowSelectedText();
        OnLineSelected();
    } else if (m_Button && sender == m_Button.get() && IsEventName(name, "pressed")) {
        ShowList(!IsListShown());
    }
}

bool CComboBoxWidget::IsInside(const CWidget* part, const misc::Vector<int>& pos) const
{
    // A missing part, as before Load, never contains the point.
    return part && misc::IsContains(part->GetPoly(), pos);
}

bool CComboBoxWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CComboBoxWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // The list's flags are saved before the children see the press. If they differ afterwards, the
    // press inside the list picked a line and closed it, which earns the select sound.
    const uint32_t listFlags = m_List->GetFlags();
    // The parts get the press as a hit-tested one in both passes.
    bool taken = CWidget::OnMouseDown(pos, button, modifiers, false);
    if (!pass) {
        // A press on the label field toggles the list, but only in the hit-tested pass.
        if (IsInside(m_Label.get(), pos)) {
            if (!IsListShown()) {
                PlayWidgetSound(m_SoundOnOpen);
                ShowList(true);
            } else {
                ShowList(false);
            }
            taken = true;
        }
        if (m_List->GetFlags() != listFlags && IsInside(m_List.get(), pos) && !IsInside(m_Button.get(), pos) &&
            !IsInside(m_Label.get(), pos))
            PlayWidgetSound(m_SoundOnSelect);
    }
    // In either pass, a press outside every part closes the list, so clicking elsewhere dismisses
    // it.
    if (!IsInside(m_Label.get(), pos) && !IsInside(m_List.get(), pos) && !IsInside(m_Button.get(), pos))
        ShowList(false);
    return taken;
}

void CComboBoxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("combobox_template", "id", node.GetValue("combobox_template"), false);
    ReadWidgetSound(style, "sound_on_open", m_SoundOnOpen);
    ReadWidgetSound(style, "sound_on_select", m_SoundOnSelect);
    // Every part is rebuilt from the style, replacing the list made in the constructor.
    m_Button = new CButtonWidget(graphics::CImage(), nullptr, WidgetId(), 0, 0);
    m_Button->Load(style, templates);
    m_Label = new CLabelWidget();
    m_Label->Load(style, templates);
    const core::CSettingsGroup& labelInsets = style.GetNamedChild("label_insets");
    m_Label->SetInsets(Insets<float>{labelInsets.GetValue<float>("left"), labelInsets.GetValue<float>("right"),
                                     labelInsets.GetValue<float>("top"), labelInsets.GetValue<float>("bottom")});
    m_Back = new CImageWidget(WidgetId(style.GetValue("back_image").c_str()), WidgetId(), 0, 0);
    graphics::CImage& image = m_Back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_List = new CListWidget(graphics::CImage(), nullptr, nullptr, WidgetId(), 0, BroadcastOnMouseWheel);
    m_List->Load(style, templates);
    // The list height comes from the widget's own node, not from the shared style.
    m_List->SetListHeight(node.GetValue<int>("list_height"));
    m_List->AddFlags(kClosed);
    // The label's text takes the list's normal text colour, so the chosen line looks the same in
    // both places.
    m_Label->SetColor(m_List->GetListColor(CListWidget::ListColorTextNormal));
    m_List->AddLinesFrom(node.GetNamedChild("strings"));
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);

    // Example: W = 158 and a 24 wide button give a 134 wide field. The label and background fill
    // the field, the button sits at x = 134, and the list is widened by its scroll bar width to
    // 150.
    const float W = m_Size.x, H = m_Size.y;
    const float fieldWidth = W - m_Button->GetSize().x;
    m_Label->SetSize(fieldWidth, H);
    m_Label->SetAnchors(AnchorLeft | AnchorRight | AnchorTop);
    m_Back->SetSize(fieldWidth, H);
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop);
    m_Button->SetAnchors(AnchorRight | AnchorTop);
    m_Button->SetOffset(fieldWidth, 0.f);
    m_List->SetSize(fieldWidth + m_List->GetScrollWidth(), m_List->GetPreferredSize().y);
    m_List->SetAnchors(AnchorLeft | AnchorRight | AnchorTop);
    AddWidget(m_Back);
    AddWidget(m_Label);
    AddWidget(m_Button);
    AddWidget(m_List);
    // The stored selection is applied with notify set, so the label is filled through the list's
    // report; the list can send it because it has just been added as a child.
    SelectLine(node.GetValue<int>("selected"), true);
    CWidget::Load(node, templates);
}

void CComboBoxWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
}

} // namespace qz::gui
