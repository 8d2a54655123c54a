#pragma once
#include <string>

#include "gui/widget.h"

namespace qz::core {
class CTimeManager;
}

namespace qz::gui {

// The invisible child that AddToolTip puts over a widget: once the mouse has been over it for
// more than half a second it asks the top window to show the text 30 units below the pointer,
// and hides the tip again when the mouse leaves.
class CToolTipHelperWidget : public CWidget {
public:
    static constexpr int kDelay = 500;
    static constexpr int kBelowPointer = 30;

    CToolTipHelperWidget();
    ~CToolTipHelperWidget() override;

    void SetParentWidget(CBaseWidget* parent) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;

    void SetText(const std::u16string& text) { m_Text = text; }
    const std::u16string& GetText() const { return m_Text; }
    // Cancels a pending tip; a shown one stays.
    void StopShowToolTip() { m_HoverStart = 0; }
    bool IsShown() const { return m_Shown; }

    // The application clock the delay is measured on (null: the process-wide manager).
    static void SetTimeManager(const core::CTimeManager* clock);

protected:
    void DoUpdate() override;

private:
    int m_HoverStart = 0;
    bool m_Shown = false;
    misc::Vector<int> m_MousePos;
    std::u16string m_Text;
};

} // namespace qz::gui
