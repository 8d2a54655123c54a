/*
 * Builds and runs a tabbed panel. For each "tab" entry, Load makes a caption button and a content
 * widget, lays the buttons in a row across the top or, with alignment_left, down the left side,
 * and puts a shared back image under the contents. At most one panel is shown at a time: a
 * "pressed" report from a tab button reaches OnChildAction, which calls SelectPanel to swap the
 * visible, enabled content and report "panel_selected". Layers keep the back image (1) under the
 * contents (2) and the contents under the tabs (3 and up), with the selected tab always on top.
 */
#include "gui/tab_widget.h"

#include <algorithm>

#include "core/settings_group.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "misc/string_conversion.h"

namespace qz::gui {

CWidget* CreateTabWidget()
{
    return new CTabWidget(WidgetId(), 0, 0);
}

CTabWidget::CTabWidget(const WidgetId& id, int layer, uint32_t broadcastMask) : CWidget(id, layer, broadcastMask) {}

CTabWidget::~CTabWidget()
{
    m_Panels.clear();
    m_BackImage = nullptr;
}

CWidget* CTabWidget::GetPanelContent(int index) const
{
    // An index outside the panels, including -1 from FindPanel, gives null.
    return IsPanel(index) ? m_Panels[size_t(index)].content.get() : nullptr;
}

CWidget* CTabWidget::GetPanelContent(const WidgetId& id) const
{
    return GetPanelContent(FindPanel(id));
}

CButtonWidget* CTabWidget::GetPanelTab(int index) const
{
    return IsPanel(index) ? m_Panels[size_t(index)].tab.get() : nullptr;
}

int CTabWidget::FindPanel(const WidgetId& id) const
{
    for (size_t i = 0; i < m_Panels.size(); ++i)
        if (m_Panels[i].content && m_Panels[i].content->GetId().Equals(id))
            return int(i);
    // Returns -1 when no content has the id.
    return -1;
}

void CTabWidget::SelectPanel(int index)
{
    // An invalid index, or the panel already shown, does nothing and sends no report.
    if (!IsPanel(index) || index == m_SelectedPanel)
        return;
    // A reference is held only when the widget is already counted, so releasing it can't delete a
    // widget that has no count.
    const boost::intrusive_ptr<CTabWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const TabPanel& next = m_Panels[size_t(index)];
    next.content->RemFlags(FlagHidden | FlagDisabled);
    // The shown tab's button is disabled so it can't be pressed again, and it is raised over its
    // neighbours, which it overlaps by tab_space.
    next.tab->DisableButton(true);
    next.tab->SetLayer(LayerAlwaysOnTop);
    if (IsPanel(m_SelectedPanel)) {
        const TabPanel& previous = m_Panels[size_t(m_SelectedPanel)];
        previous.content->AddFlags(FlagHidden | FlagDisabled);
        previous.tab->DisableButton(false);
        // Restores the layer Load gave this tab. With 4 panels, tab 0 gets 6 and tab 3 gets 3, so
        // earlier tabs lie over later ones where they overlap.
        previous.tab->SetLayer(int(m_Panels.size()) - m_SelectedPanel + 2);
    }
    m_SelectedPanel = index;
    OnPanelSelected();
}

void CTabWidget::OnPanelSelected()
{
    if (m_Parent)
        m_Parent->OnChildAction("panel_selected", this);
}

void CTabWidget::OnChildAction(const char* name, CWidget* sender)
{
    CWidget::OnChildAction(name, sender);
    // Only "pressed" from one of this widget's tab buttons selects a panel; any other report ends
    // after the base handler.
    if (!sender || !IsEventName(name, "pressed"))
        return;
    for (size_t i = 0; i < m_Panels.size(); ++i)
        if (m_Panels[i].tab.get() == sender) {
            SelectPanel(int(i));
            return;
        }
}

misc::Vector<float> CTabWidget::GetPreferredSize() const
{
    if (m_Panels.empty())
        return {0.f, 0.f};
    // Uses the last panel because, after FitPanels, every content has one size, and with
    // alignment_left every tab has one width.
    const misc::Vector<float> C = m_Panels.back().content->GetSize(), T = m_Panels.back().tab->GetSize();
    if (m_AlignmentLeft)
        return {C.x + T.x, C.y};
    return {C.x, C.y + T.y};
}

void CTabWidget::FitPanels()
{
    if (m_Panels.empty())
        return;
    // Starts from the back image less tab_offset_bottom, reaching at least to the end of the last
    // tab plus tab_offset_right. For example, top tabs, a 300x200 back, bottom offset 4, a last
    // tab at x 180 that is 80 wide and right offset 10 give 300 by 196.
    const misc::Vector<float> B = m_BackImage ? m_BackImage->GetSize() : misc::Vector<float>();
    const misc::Vector<float> L = m_Panels.back().tab->GetOffset(), T = m_Panels.back().tab->GetSize();
    float w, h;
    if (m_AlignmentLeft) {
        w = B.x - m_TabOffsetBottom;
        h = std::max(B.y, L.y + T.y + m_TabOffsetRight);
    } else {
        w = std::max(B.x, L.x + T.x + m_TabOffsetRight);
        h = B.y - m_TabOffsetBottom;
    }
    // The size then grows to the largest content after its own layout, and every content gets that
    // common size, so switching tabs doesn't change the widget's size.
    for (const TabPanel& panel : m_Panels) {
        panel.content->UpdateLayout();
        w = std::max(w, panel.content->GetSize().x);
        h = std::max(h, panel.content->GetSize().y);
    }
    for (const TabPanel& panel : m_Panels) {
        panel.content->SetSize(w, h);
        panel.content->UpdateLayoutOffsets();
    }
}

void CTabWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("tab_template", "id", node.GetValue("tab_template"), false);
    const core::CSettingsGroup& insetsNode = style.GetNamedChild("tab_insets");
    const Insets<float> insets{insetsNode.GetValue<float>("left"), insetsNode.GetValue<float>("right"),
                               insetsNode.GetValue<float>("top"), insetsNode.GetValue<float>("bottom")};
    style.ReadValue("tab_offset_left", m_TabOffsetLeft);
    style.ReadValue("tab_offset_right", m_TabOffsetRight);
    style.ReadValue("tab_offset_bottom", m_TabOffsetBottom);
    const float space = style.GetValue<float>("tab_space");
    style.ReadValue("alignment_left", m_AlignmentLeft);

    const core::SettingsName tabName("tab");
    std::vector<const core::CSettingsGroup*> tabs;
    for (const auto& child : node.GetNamedChild("tabs").GetChildren())
        if (child && child->GetId() == tabName)
            tabs.push_back(child.get());
    // The previous panels are removed and m_SelectedPanel goes back to -1, so the SelectPanel call
    // below neither hides a removed panel nor skips the loaded index as already shown.
    for (const TabPanel& panel : m_Panels) {
        RemoveWidget(panel.tab.get());
        RemoveWidget(panel.content.get());
    }
    PurgeDeadWidgets();
    m_Panels.clear();
    m_SelectedPanel = -1;
    // Tabs take layers from count + 2 down to 3, above the contents (2) and the back image (1).
    int layer = int(tabs.size()) + 2;
    for (const core::CSettingsGroup* element : tabs) {
        TabPanel panel;
        panel.tab = new CButtonWidget(graphics::CImage(), nullptr, WidgetId(), 0, 0);
        panel.tab->Load(style, templates);
        panel.tab->SetAnchors(AnchorLeft | AnchorTop);
        panel.tab->SetText(misc::AnsiToWide(element->GetValue("caption")));
        const misc::Vector<float> preferred = panel.tab->GetPreferredSize();
        panel.tab->SetSize(preferred.x, preferred.y);
        misc::Vector<float> at = m_AlignmentLeft ? misc::Vector<float>(0.f, m_TabOffsetLeft)
                                                 : misc::Vector<float>(m_TabOffsetLeft, 0.f);
        // Each later tab starts where the previous one ends, less tab_space, so neighbouring tabs
        // overlap by that much; the first tab starts at tab_offset_left.
        if (!m_Panels.empty()) {
            const CButtonWidget& previous = *m_Panels.back().tab;
            if (m_AlignmentLeft)
                at = {0.f, previous.GetOffset().y + previous.GetSize().y - space};
            else
                at = {previous.GetOffset().x + previous.GetSize().x - space, 0.f};
        }
        panel.tab->SetOffset(at.x, at.y);
        panel.content = new CWidget();
        panel.content->Load(*element, templates);
        panel.content->SetInsets(insets);
        const misc::Vector<float> tab = panel.tab->GetSize();
        if (m_AlignmentLeft)
            panel.content->SetOffset(tab.x, 0.f);
        else
            panel.content->SetOffset(0.f, tab.y);
        panel.content->SetLayer(2);
        panel.tab->SetLayer(layer--);
        m_Panels.push_back(panel);
    }
    // Left-aligned tabs all take the widest tab's width, and every content moves right past it.
    if (m_AlignmentLeft) {
        float widest = 0.f;
        for (const TabPanel& panel : m_Panels)
            widest = std::max(widest, panel.tab->GetSize().x);
        for (const TabPanel& panel : m_Panels) {
            panel.tab->SetSize(widest, panel.tab->GetSize().y);
            panel.content->SetOffset(widest, 0.f);
        }
    }
    // With no tab entries nothing more is built and no panel is selected.
    if (m_Panels.empty())
        return;

    if (m_BackImage)
        RemoveWidget(m_BackImage.get());
    PurgeDeadWidgets();
    m_BackImage = new CImageWidget(WidgetId(style.GetValue("back_image").c_str()), WidgetId(), 0, 0);
    for (const TabPanel& panel : m_Panels) {
        panel.content->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
        AddWidget(panel.tab);
    }
    FitPanels();
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);

    m_BackImage->SetLayer(1);
    graphics::CImage& image = m_BackImage->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_BackImage->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    // The back image starts tab_offset_bottom before the contents, tucked under the tabs' edge,
    // and fills the rest of the widget.
    const misc::Vector<float> L = m_Panels.back().content->GetOffset();
    if (m_AlignmentLeft) {
        m_BackImage->SetOffset(L.x - m_TabOffsetBottom, 0.f);
        m_BackImage->SetSize(m_Size.x - L.x + m_TabOffsetBottom, m_Size.y);
    } else {
        m_BackImage->SetOffset(0.f, L.y - m_TabOffsetBottom);
        m_BackImage->SetSize(m_Size.x, m_Size.y - L.y + m_TabOffsetBottom);
    }
    AddWidget(m_BackImage);
    for (const TabPanel& panel : m_Panels) {
        // Every content starts hidden and disabled; SelectPanel then shows only the chosen one.
        panel.content->AddFlags(FlagHidden | FlagDisabled);
        AddWidget(panel.content);
    }
    SelectPanel(node.GetValue<int>("selected"));
    CWidget::Load(node, templates);
}

} // namespace qz::gui
