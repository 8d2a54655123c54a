#include "gui/base_window.h"

#include "app/application.h"

namespace qz::gui {

CBaseWindow::~CBaseWindow() = default;

void CBaseWindow::AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window)
{
    if (!window)
        return;
    m_ChildWindow = window;
    window->m_ParentWindow = this;
    window->OnOpen();
}

void CBaseWindow::RemoveChildWindow()
{
    if (m_ChildWindow && m_ChildWindow->OnClose())
        m_ChildWindow = nullptr;
}

int CBaseWindow::DoModal(const boost::intrusive_ptr<CBaseWindow>& window)
{
    if (!window)
        return 0;
    boost::intrusive_ptr<CBaseWindow> hold(window);
    AddChildWindow(window);
    if (core::g_Application && core::g_Application->GetSystemIntegration())
        core::g_Application->GetSystemIntegration()->RunNestedLoop();
    RemoveChildWindow();
    return window->GetModalResult();
}

void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    if (core::g_Application && core::g_Application->GetSystemIntegration())
        core::g_Application->GetSystemIntegration()->EndNestedLoop();
}

} // namespace qz::gui
