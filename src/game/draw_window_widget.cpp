/*
 * Proxy widget that takes a window's offset and size, zeroes the window's own offset, joins the
 * window's parent and draws the window after its own drawing. Dropping it from its parent releases
 * the window.
 */
#include "game/draw_window_widget.h"

#include "gui/base_window.h"

namespace game {

CDrawWindowWidget::CDrawWindowWidget(qz::gui::CBaseWindow* window) : qz::gui::CWidget(qz::gui::WidgetId(), 0, 0), m_Window(window)
{
    if (!window)
        return;
    SetOffset(window->GetOffset().x, window->GetOffset().y);
    SetSize(window->GetSize().x, window->GetSize().y);
    // The proxy now carries the position, so the window draws relative to it.
    window->SetOffset(0.f, 0.f);
    if (qz::gui::CBaseWindow* parent = window->GetParentWindow())
        parent->AddWidget(boost::intrusive_ptr<qz::gui::CWidget>(this));
}

void CDrawWindowWidget::ResetParentWidget()
{
    qz::gui::CWidget::ResetParentWidget();
    m_Window.reset();
}

void CDrawWindowWidget::DoDraw(qz::graphics::CRenderer* renderer)
{
    qz::gui::CWidget::DoDraw(renderer);
    if (m_Window)
        m_Window->Draw(renderer);
}

} // namespace game
