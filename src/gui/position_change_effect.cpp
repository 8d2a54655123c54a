/*
 * Moves a widget's offset in a straight line: InitWidget records the start offset and turns the
 * delay into an absolute start time, and each UpdateWidget interpolates, then snaps to the target
 * and finishes once the time is up.
 */
#include "gui/position_change_effect.h"

#include "gui/base_widget.h"

namespace qz::gui {

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                                             core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CPositionChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetOffset();
    m_StartTime += m_Timer.Now();
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_Timer.Now();
    if (t >= m_StartTime + m_Duration) {
        widget.SetOffset(m_Target.x, m_Target.y);
        OnFinish(widget);
    } else if (m_Duration != 0.f && m_StartTime <= t) {
        // For example, 50 ms into a 200 ms run gives k = 0.25.
        const float k = (t - m_StartTime) / m_Duration;
        widget.SetOffset(m_Start.x + (m_Target.x - m_Start.x) * k, m_Start.y + (m_Target.y - m_Start.y) * k);
    }
}

} // namespace qz::gui
