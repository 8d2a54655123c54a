/*
 * Answers the renderer from the application's current shell, fetched on every call so that a shell
 * set or cleared later is seen; with no shell, or one that cannot draw, the window handle is null.
 */
#include "app/renderer_host.h"

#include "app/application.h"
#include "gui/widget_manager.h"
#include "platforms/sdl/system_integration.h"

namespace qz::core {

using namespace qz::platform;

void* CRendererHost::GetWindowHandle()
{
    CSystemIntegration* shell = m_App.GetSystemIntegration();
    return shell && shell->CanDraw() ? shell->GetNativeWindow() : nullptr;
}

void CRendererHost::GetClientSize(uint32_t& width, uint32_t& height)
{
    RECT r;
    if (CSystemIntegration* shell = m_App.GetSystemIntegration())
        shell->GetClientRect(r);
    width = uint32_t(r.right > 0 ? r.right : 0);
    height = uint32_t(r.bottom > 0 ? r.bottom : 0);
}

void CRendererHost::ChangeScreenMode(bool fullscreen, bool is32bpp, uint32_t width, uint32_t height)
{
    m_App.ChangeScreenMode(fullscreen, is32bpp, int(width), int(height));
}

void CRendererHost::SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale)
{
    // The widget manager must exist whenever the renderer sets a viewport.
    m_App.GetWidgetManager()->SetViewport(active, scale);
}

} // namespace qz::core
