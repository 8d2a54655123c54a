#include "gui/base_window.h"

#include "platforms/sdl/system_integration.h"

namespace qz::gui {

namespace {

core::CSystemIntegration* g_ModalShell = nullptr;

} // namespace

void CBaseWindow::SetSystemIntegration(core::CSystemIntegration* shell)
{
    g_ModalShell = shell;
}

core::CSystemIntegration* CBaseWindow::GetSystemIntegration()
{
    return g_ModalShell;
}

CBaseWindow::~CBaseWindow() = default;

misc::Vector<float> CBaseWindow::GetAbsPos(bool throughWindows) const
{
    if (!throughWindows)
        return {0.f, 0.f};
    return m_ParentWindow ? m_Offset + m_ParentWindow->GetAbsPos(true) : m_Offset;
}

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
    if (g_ModalShell)
        g_ModalShell->RunNestedLoop();
    RemoveChildWindow();
    return window->GetModalResult();
}

void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    if (g_ModalShell)
        g_ModalShell->EndNestedLoop();
}

} // namespace qz::gui
