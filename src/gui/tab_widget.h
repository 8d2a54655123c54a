#pragma once
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"

namespace qz::gui {

class CButtonWidget;
class CImageWidget;

// One panel of a tab widget: its tab button and its content.
struct TabPanel {
    boost::intrusive_ptr<CButtonWidget> tab;
    boost::intrusive_ptr<CWidget> content;
};

// Panels shown one at a time, each with a tab button in a row along the top (or a column along
// the left) over a framed background. Reports "panel_selected".
class CTabWidget : public CWidget {
public:
    CTabWidget(const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CTabWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnPanelSelected();

    int EnumPanels() const { return int(m_Panels.size()); }
    void SelectPanel(int index);
    int GetSelectedPanel() const { return m_SelectedPanel; }
    CWidget* GetPanelContent(int index) const;
    CWidget* GetPanelContent(const WidgetId& id) const;
    CButtonWidget* GetPanelTab(int index) const;
    int FindPanel(const WidgetId& id) const;
    CImageWidget* GetBackImage() const { return m_BackImage.get(); }

private:
    bool IsPanel(int index) const { return index >= 0 && size_t(index) < m_Panels.size(); }
    void FitPanels();

    boost::intrusive_ptr<CImageWidget> m_BackImage;
    std::vector<TabPanel> m_Panels;
    int m_SelectedPanel = -1;
    float m_TabOffsetLeft = 0.f;
    float m_TabOffsetRight = 0.f;
    float m_TabOffsetBottom = 0.f;
    bool m_AlignmentLeft = false;
};

CWidget* CreateTabWidget();

} // namespace qz::gui
