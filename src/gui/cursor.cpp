#include "gui/cursor.h"

#include "platforms/sdl/system_integration.h"

namespace qz::gui {

CCursor& CCursor::Instance()
{
    static CCursor cursor;
    return cursor;
}

void CCursor::SetPosition(const misc::Vector<int>& pos)
{
    m_Position = pos;
    if (!m_Hidden)
        m_Kind = Pointer;
}

void CCursor::Update()
{
    core::CSystemIntegration* shell = m_Shell;
    if (!shell)
        return;
    if (!m_Custom) {
        // The shell knows the four system kinds only.
        const int kind = (m_Kind >= Pointer && m_Kind <= Hourglass) ? m_Kind : Pointer;
        shell->SetCursorKind(kind, true);
        return;
    }
    // Image cursors are drawn by Draw; the system cursor stays hidden over the window.
    if (shell->IsSystemCursorShown())
        shell->ShowSystemCursor(false);
}

void CCursor::Draw(graphics::CRenderer* renderer)
{
    if (!m_Custom || m_Hidden || !renderer)
        return;
    // The sprite cursor needs the renderer's texture drawing; nothing to draw until it is there.
}

} // namespace qz::gui
