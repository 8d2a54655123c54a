#pragma once
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"

namespace qz::gui {

class CButtonWidget;
class CImageWidget;
class CLabelWidget;
class CListWidget;

// A drop-down choice: a text field showing the chosen line, an open button at its right end and a
// list that unfolds below them. Reports "list_showed" and "line_selected". Its text field, button
// and background come from Load; until then every operation leaves the missing parts alone.
class CComboBoxWidget : public CWidget {
public:
    CComboBoxWidget(const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CComboBoxWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnLineSelected();

    unsigned EnumLines() const;
    void ClearLines();
    void AddLine(const std::u16string& text);
    std::u16string GetLine(unsigned index) const;
    unsigned FindLine(const std::u16string& text) const;
    void SetLine(unsigned index, const std::u16string& text);
    void RemoveLine(unsigned index);
    void SelectLine(int index, bool notify);
    int GetSelectedLine() const;
    void ShowList(bool show);
    bool IsListShown() const;

    CLabelWidget* GetLabel() const { return m_Label.get(); }
    CButtonWidget* GetButton() const { return m_Button.get(); }
    CImageWidget* GetBack() const { return m_Back.get(); }
    CListWidget* GetList() const { return m_List.get(); }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    float ButtonHeight() const;
    void ShowSelectedText();
    bool IsInside(const CWidget* part, const misc::Vector<int>& pos) const;

    boost::intrusive_ptr<CLabelWidget> m_Label;
    boost::intrusive_ptr<CButtonWidget> m_Button;
    boost::intrusive_ptr<CImageWidget> m_Back;
    boost::intrusive_ptr<CListWidget> m_List;
    StringA88 m_SoundOnOpen;
    StringA88 m_SoundOnSelect;
};

using ComboBoxWidgetPtr = boost::intrusive_ptr<CComboBoxWidget>;

CWidget* CreateComboBoxWidget();

} // namespace qz::gui
