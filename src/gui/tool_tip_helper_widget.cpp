/*
 * Shows a tool tip for the widget this helper covers. In the normal pass, moves inside the helper
 * start a hover clock and record the pointer. In the broadcast pass, a pointer outside it hides a
 * shown tip and stops the clock. DoUpdate reads the same m_HoverStart and m_Shown and asks the top
 * window for the tip once the delay has passed.
 */
#include "gui/tool_tip_helper_widget.h"

#include "core/time_manager.h"
#include "gui/base_window.h"
#include "gui/window.h"
#include "misc/math.h"

namespace qz::gui {

namespace {

const core::CTimeManager* g_Clock = nullptr;

int Now()
{
    return (g_Clock ? *g_Clock : core::CTimeManager::Instance()).GetTime();
}

} // namespace

void CToolTipHelperWidget::SetTimeManager(const core::CTimeManager* clock)
{
    g_Clock = clock;
}

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget(WidgetId("ToolTipHelperWidget"), LayerTop, BroadcastOnMouseMove)
{
    SetFlags(FlagHidden);
}

CToolTipHelperWidget::~CToolTipHelperWidget() = default;

void CToolTipHelperWidget::SetParentWidget(CBaseWidget* parent)
{
    CWidget::SetParentWidget(parent);
    SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
}

bool CToolTipHelperWidget::OnMouseMove(const misc::Vector<int>& pos, int, bool pass)
{
    const bool inside = pos.x >= 0 && float(pos.x) < m_Size.x && pos.y >= 0 && float(pos.y) < m_Size.y;
    if (!pass) {
        if (inside) {
            // Only the first move of a hover starts the clock; later moves just update the point
            // the tip is placed from.
            if (m_HoverStart == 0)
                m_HoverStart = Now();
            m_MousePos = pos;
        }
    } else if (!inside) {
        if (m_Shown) {
            if (auto* window = dynamic_cast<CWindow*>(CBaseWindow::GetTopWindow()))
                window->HideToolTip();
            m_Shown = false;
        }
        m_HoverStart = 0;
    }
    return false;
}

void CToolTipHelperWidget::DoUpdate()
{
    if (m_HoverStart == 0 || m_Shown)
        return;
    // The unsigned difference stays right across a clock wrap. E.g. started at 1000, a time of
    // 1500 still waits and 1501 shows the tip.
    if (unsigned(Now() - m_HoverStart) <= unsigned(kDelay))
        return;
    CBaseWidget* w = m_Parent;
    while (w && !dynamic_cast<CBaseWindow*>(w)) {
        auto* widget = dynamic_cast<CWidget*>(w);
        w = widget ? widget->GetParentWidget() : nullptr;
    }
    CBaseWindow* top = CBaseWindow::GetTopWindow();
    if (w && w == top)
        if (auto* window = dynamic_cast<CWindow*>(top)) {
            const misc::Vector<float> at = GetAbsPos(false);
            const misc::Vector<int> pos(misc::TruncateToInt(float(m_MousePos.x) + at.x),
                                        misc::TruncateToInt(float(m_MousePos.y) + at.y));
            window->ShowToolTip(misc::Vector<int>(pos.x, pos.y + kBelowPointer), m_Text);
        }
    // The tip counts as shown even when the owning window was not on top, so no new attempt is
    // made until the pointer leaves.
    m_HoverStart = 0;
    m_Shown = true;
}

} // namespace qz::gui
