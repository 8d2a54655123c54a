/*
 * Passes each shell-client call straight to the application it was built around; only the window
 * icon does work of its own, reading a PNG through the game pack and copying its pixels out.
 */
#include "app/application_shell_client.h"

#include "app/application.h"
#include "core/game_pack.h"
#include "diag/log.h"
#include "misc/imagelib/imagelib.h"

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

bool CApplicationShellClient::GetWindowIcon(std::vector<uint32_t>& argb, int& width, int& height)
{
    static constexpr const char* kIconFile = "icon.png";
    // Icons are small; a bigger picture is no icon and is not worth decoding.
    constexpr uint32_t kLargestSide = 1024;
    // A game without the file gets no icon and no log line; only a file that is there but cannot
    // be used is reported.
    if (!CGamePack::Instance().FileExists(kIconFile))
        return false;
    uint32_t w = 0, h = 0;
    misc::imagelib::ImageData image;
    // The copy below reads w*h pixels, so the decoded image must have the size that was read
    // first; for example, a 32x32 icon copies 1024 pixels.
    if (!misc::imagelib::GetImageSize(kIconFile, w, h) || w == 0 || h == 0 || w > kLargestSide || h > kLargestSide ||
        !misc::imagelib::LoadImage(kIconFile, image) || !image.pixels || image.width != w || image.height != h) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "window icon %s could not be read", kIconFile);
        return false;
    }
    argb.assign(image.pixels, image.pixels + size_t(w) * h);
    width = int(w);
    height = int(h);
    return true;
}

} // namespace qz::core
