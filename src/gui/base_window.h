#pragma once
#include <boost/intrusive_ptr.hpp>

#include "gui/base_widget.h"

namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

// A window: the root of a widget tree, with at most one modal child window that takes all input.
class CBaseWindow : public CBaseWidget {
public:
    CBaseWindow() = default;
    ~CBaseWindow() override;

    // (0, 0) inside the window itself; through windows, the offset plus the parent window's.
    misc::Vector<float> GetAbsPos(bool throughWindows) const override;

    CBaseWindow* GetChildWindow() const { return m_ChildWindow.get(); }
    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }

    virtual void AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window);
    virtual void RemoveChildWindow();
    // Told when the window becomes the main window (or a child window), and when it stops being it.
    virtual void OnOpen() {}
    virtual bool OnClose() { return true; }

    // Shows the window as a modal child and runs the shell's nested loop until EndModal.
    int DoModal(const boost::intrusive_ptr<CBaseWindow>& window);
    void EndModal(int result);
    int GetModalResult() const { return m_ModalResult; }

    // The shell whose nested loop modal windows run (null: DoModal returns at once); the
    // application hands it over.
    static void SetSystemIntegration(core::CSystemIntegration* shell);
    static core::CSystemIntegration* GetSystemIntegration();

protected:
    boost::intrusive_ptr<CBaseWindow> m_ChildWindow;
    CBaseWindow* m_ParentWindow = nullptr;
    int m_ModalResult = 0;
};

using BaseWindowPtr = boost::intrusive_ptr<CBaseWindow>;

} // namespace qz::gui
