/*
 * Feeds recorded input back into the widget manager. Each recorded design position is mapped into
 * the current main window's coordinates through DesignToRoot at replay time, and key and character
 * events pass straight through. MoveSystemCursor reverses the viewport mapping so that the system
 * pointer lands where the recorded event happened.
 */
#include "gui/widget_manager_sink.h"

#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "gui/widget_manager.h"
#include "platforms/sdl/system_integration.h"

namespace qz::gui {

void CWidgetManagerSink::OnMouseDown(int x, int y, int button, int modifiers)
{
    m_Widgets.OnMouseDown(m_Widgets.DesignToRoot({x, y}), button, modifiers);
}

void CWidgetManagerSink::OnMouseUp(int x, int y, int button, int modifiers)
{
    m_Widgets.OnMouseUp(m_Widgets.DesignToRoot({x, y}), button, modifiers);
}

void CWidgetManagerSink::OnMouseMove(int x, int y, int modifiers)
{
    // As a live move does: the cursor keeps the design position for widgets that ask for it.
    CCursor::Instance().SetPosition({x, y});
    m_Widgets.OnMouseMove(m_Widgets.DesignToRoot({x, y}), modifiers);
}

void CWidgetManagerSink::OnDoubleClick(int x, int y, int modifiers)
{
    m_Widgets.OnDoubleClick(m_Widgets.DesignToRoot({x, y}), modifiers);
}

void CWidgetManagerSink::OnMouseWheel(int x, int y, int steps, int modifiers)
{
    m_Widgets.OnMouseWheel(m_Widgets.DesignToRoot({x, y}), steps, modifiers);
}

void CWidgetManagerSink::OnKeyDown(int key, int modifiers, intptr_t lParam)
{
    m_Widgets.OnKeyDown(key, modifiers, lParam);
}

void CWidgetManagerSink::OnKeyUp(int key, int modifiers, intptr_t lParam)
{
    m_Widgets.OnKeyUp(key, modifiers, lParam);
}

void CWidgetManagerSink::OnChar(char16_t ch, int modifiers, intptr_t lParam)
{
    m_Widgets.OnChar(ch, modifiers, lParam);
}

void CWidgetManagerSink::MoveSystemCursor(int x, int y)
{
    // Without a shell there is nothing to move.
    if (!m_Shell)
        return;
    platform::POINT p{x, y};
    if (m_Renderer) {
        const misc::Vector<float>& k = m_Renderer->GetScale();
        const misc::Vector<float>& o = m_Renderer->GetAspectOffset();
        // Design to window pixels: x times the renderer's scale, plus its offset. Example: scale
        // 1.5 and offset 160 turn x 200 into 300 + 160 = 460, the inverse of ToDesignCoordinates.
        p.x = int(float(x) * k.x) + int(o.x);
        p.y = int(float(y) * k.y) + int(o.y);
    }
    // Without a renderer the design position is used as a client position unchanged.
    m_Shell->ClientToScreen(p);
    m_Shell->SetCursorPos(p);
}

} // namespace qz::gui
