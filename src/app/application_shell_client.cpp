#include "app/application_shell_client.h"

#include "app/application.h"

namespace qz::core {

void CApplicationShellClient::Update()
{
    m_App.Update();
}

void CApplicationShellClient::Draw()
{
    m_App.Draw();
}

int32_t CApplicationShellClient::OnSystemEvent()
{
    return m_App.OnSystemEvent();
}

bool CApplicationShellClient::IsScreenModeCurrent(int width, int height, bool bpp32)
{
    return m_App.IsScreenModeCurrent(width, height, bpp32);
}

void CApplicationShellClient::RequestScreenModeCheck(bool bpp32)
{
    m_App.RequestScreenModeCheck(bpp32);
}

bool CApplicationShellClient::IsFullScreen()
{
    return m_App.IsFullScreen();
}

bool CApplicationShellClient::IsBpp32()
{
    return m_App.IsBpp32();
}

std::u16string CApplicationShellClient::GetProductName()
{
    return m_App.GetProductName();
}

std::u16string CApplicationShellClient::GetWindowTitle()
{
    return m_App.GetWindowTitle();
}

} // namespace qz::core
