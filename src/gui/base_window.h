#pragma once
#include <functional>

#include <boost/intrusive_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/widget.h"

namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

// A window: the root of a widget tree, with at most one modal child window that takes all input.
class CBaseWindow : public CBaseWidget {
public:
    explicit CBaseWindow(const WidgetId& id = WidgetId());
    ~CBaseWindow() override;

    // (0, 0) inside the window itself; through windows, the offset plus the parent window's.
    misc::Vector<float> GetAbsPos(bool throughWindows) const override;

    CBaseWindow* GetChildWindow() const { return m_ChildWindow.get(); }
    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }
    // The focused widget, while it is still in this window's tree.
    CWidget* GetFocusedWidget() const;

    void SetChildFocused(CWidget* widget) override;

    // A child window takes every event; otherwise keys go to the focused widget (pass as given)
    // and to the broadcast widgets (pass true), mouse events through the children's routing.
    bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;

    virtual void AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window);
    virtual void RemoveChildWindow();
    // Told when the window becomes the main window (or a child window), and when it stops being it.
    virtual void OnOpen() {}
    virtual bool OnClose() { return true; }

    // Shows the window as a modal child and runs the shell's nested loop until EndModal (or the
    // application quits); returns the modal window's result. This window or one of its parents
    // as the child would make a cycle: refused, 0.
    int DoModal(const boost::intrusive_ptr<CBaseWindow>& window);
    // Stores the result and ends the innermost running DoModal; with none running, only stores.
    void EndModal(int result);
    int GetModalResult() const { return m_ModalResult; }
    static int GetRunningModalLoops();

    // The shell whose nested loop modal windows run (null: DoModal returns at once); the
    // application hands it over.
    static void SetSystemIntegration(core::CSystemIntegration* shell);
    static core::CSystemIntegration* GetSystemIntegration();

    // The application's top window (the main window's innermost child window), asked through the
    // query the application installs; null without one.
    static void SetTopWindowQuery(std::function<CBaseWindow*()> query);
    static CBaseWindow* GetTopWindow();

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

    int m_ModalResult = 0;
    CBaseWindow* m_ParentWindow = nullptr;
    boost::intrusive_ptr<CBaseWindow> m_ChildWindow;
    // Counted, so that a focused widget removed from the tree (and dropped by everyone else)
    // never dangles; GetFocusedWidget checks it is still ours.
    boost::intrusive_ptr<CWidget> m_FocusedWidget;
};

using BaseWindowPtr = boost::intrusive_ptr<CBaseWindow>;

} // namespace qz::gui
