/*
 * Fades a widget's colour linearly. InitWidget has to run before UpdateWidget: it records the
 * widget's current colour and turns the delay into an absolute start time on the effect clock.
 * Each update then blends every channel, and once the end time has passed it sets the exact target
 * and marks the effect dead.
 */
#include "gui/color_change_effect.h"

#include "gui/base_widget.h"

namespace qz::gui {

CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    // Until this call m_StartTime holds only the delay; from here on it is an absolute clock time.
    m_StartTime += m_Timer.Now();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_Timer.Now();
    // With zero duration the effect jumps straight to the target once the delay has passed.
    if (t >= m_StartTime + m_Duration) {
        widget.SetColor(m_Target);
        m_Dead = true;
    } else if (m_Duration != 0.f && m_StartTime <= t) {
        // Example: start 100, duration 200, t = 150 gives k = 0.25, so an alpha going from 0 to
        // 255 becomes 63.
        const float k = (t - m_StartTime) / m_Duration;
        auto channel = [k](int16_t from, int16_t to) { return int16_t(float(from) + float(to - from) * k); };
        graphics::Color c(channel(m_Start.Alpha, m_Target.Alpha), channel(m_Start.Red, m_Target.Red),
                          channel(m_Start.Green, m_Target.Green), channel(m_Start.Blue, m_Target.Blue));
        c.Clamp();
        widget.SetColor(c);
    }
}

} // namespace qz::gui
