#pragma once
#include <list>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "core/timer_wrapper.h"
#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::graphics {
class CFont;
}

namespace qz::gui {

class CImageWidget;
class CLabelWidget;

// A check box: a box image with a check mark over it, optional grey images for a third,
// unspecified state, and a label beside the box. A click toggles it ("check_changed"); the mark
// may fade in and out over "check_time" on a clock of the root timer group.
class CCheckboxWidget : public CWidget {
public:
    enum CheckState { Unchecked = 0, Checked = 1, Unspecified = 2 };

    CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                    const std::u16string& text, const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CCheckboxWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnCheckChanged();

    void Check(bool checked, bool notify);
    bool IsChecked() const { return m_CheckState == Checked; }
    int GetCheckState() const { return m_CheckState; }
    void SetUnspecifiedState();
    void SetTextLoc(int loc);
    int GetTextLoc() const { return m_TextLoc; }
    void SetIndent(float indent);
    void SetCheckTime(float ms) { m_CheckTime = int(ms); }
    int GetCheckTime() const { return m_CheckTime; }
    void SetText(const std::u16string& text);
    // The fade clock has waited for a check time ever since construction: start it.
    void StartCheckClock();

    CImageWidget* GetBoxImage() const { return m_BoxImage.get(); }
    CImageWidget* GetCheckImage() const { return m_CheckImage.get(); }
    CImageWidget* GetGrayBoxImage() const { return m_GrayBoxImage.get(); }
    CImageWidget* GetGrayCheckImage() const { return m_GrayCheckImage.get(); }
    CLabelWidget* GetLabel() const { return m_Label.get(); }
    core::CTimer* GetCheckTimer() const { return m_CheckTimer.Get(); }

protected:
    void DoUpdate() override;

private:
    void ArrangeParts();

    int m_IsOvered = 0;
    int m_CheckState = Unchecked;
    boost::intrusive_ptr<CImageWidget> m_BoxImage;
    boost::intrusive_ptr<CImageWidget> m_CheckImage;
    boost::intrusive_ptr<CImageWidget> m_GrayBoxImage;
    boost::intrusive_ptr<CImageWidget> m_GrayCheckImage;
    boost::intrusive_ptr<CLabelWidget> m_Label;
    int m_TextLoc = 1;
    float m_Indent = 0.f;
    StringA88 m_SoundOnCheck;
    StringA88 m_SoundOnCheckTrue;
    StringA88 m_SoundOnCheckFalse;
    core::CTimerWrapper m_CheckTimer;
    int m_CheckTime = 0;
    bool m_ClockStarted = false;
};

// Check boxes in columns that behave as radio buttons: a click on an unchecked box checks it
// alone ("change_checked"); the boxes' own events stop here.
class CRadioButtonGroupWidget : public CWidget {
public:
    CRadioButtonGroupWidget(const std::u16string& text1, const std::u16string& text2, graphics::CFont* font,
                            const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CRadioButtonGroupWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override {}
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    int GetChecked() const;
    void Check(int index);
    void OnChangeChecked();
    int GetColumnsCount() const { return m_ColumnsCount; }
    const std::list<boost::intrusive_ptr<CCheckboxWidget>>& GetButtons() const { return m_Buttons; }

private:
    void ArrangeButtons();

    std::list<boost::intrusive_ptr<CCheckboxWidget>> m_Buttons;
    int m_ColumnsCount = 1;
};

CWidget* CreateCheckboxWidget();
CWidget* CreateRadioGroupWidget();

} // namespace qz::gui
