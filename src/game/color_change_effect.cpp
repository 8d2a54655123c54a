/*
 * Two widget effects timed on the effect clock: one blends a widget's colour toward a target, and
 * the other marks the widget dead after a delay.
 */
#include "game/color_change_effect.h"

#include "game/effect_settings.h"
#include "gui/base_widget.h"

namespace game {

CColorChangeEffect::CColorChangeEffect(const qz::graphics::Color& target, float duration, float delay)
    : m_Target(target), m_StartTime(delay), m_Duration(duration)
{
}

void CColorChangeEffect::InitWidget(qz::gui::CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    // The delay becomes an absolute start time here, so it counts from when the effect is
    // attached.
    m_StartTime += EffectNow();
}

void CColorChangeEffect::UpdateWidget(qz::gui::CBaseWidget& widget)
{
    const float now = EffectNow();
    if (now >= m_StartTime + m_Duration) {
        widget.SetColor(m_Target);
        SetDead(true);
    } else if (m_Duration != 0.f && now >= m_StartTime) {
        widget.SetColor(BlendEffectColor(m_Start, m_Target, (now - m_StartTime) / m_Duration));
    }
}

void CRemoveWidgetEffect::InitWidget(qz::gui::CBaseWidget& widget)
{
    m_StartTime = EffectNow();
}

void CRemoveWidgetEffect::UpdateWidget(qz::gui::CBaseWidget& widget)
{
    if (EffectNow() >= m_StartTime + m_Delay) {
        widget.AddFlags(qz::gui::CBaseWidget::FlagDead);
        SetDead(true);
    }
}

} // namespace game
