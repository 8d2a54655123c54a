/*
 * Turns the delay into an absolute start time on the effect's own clock at init, then on the first
 * update at or past it adds or removes the flags once and marks the effect dead.
 */
#include "gui/flags_change_effect.h"

#include "gui/base_widget.h"

namespace qz::gui {

CFlagsChangeEffect::CFlagsChangeEffect(int flags, bool raise, float delay, core::CGroupTimer* group)
    : m_Flags(flags), m_Raise(raise), m_StartTime(delay), m_Timer(group)
{
}

void CFlagsChangeEffect::InitWidget(CBaseWidget& widget)
{
    // Until this call m_StartTime holds only the delay.
    m_StartTime += m_Timer.Now();
}

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    if (m_Timer.Now() < m_StartTime)
        return;
    if (m_Raise)
        widget.AddFlags(static_cast<uint32_t>(m_Flags));
    else
        widget.RemFlags(static_cast<uint32_t>(m_Flags));
    m_Dead = true;
}

} // namespace qz::gui
