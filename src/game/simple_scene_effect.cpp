/*
 * Scales a widget towards a target point. InitWidget records its rotation, size, offset and start
 * time, disables it and shows the first step. Each UpdateWidget takes the scale for the current
 * time and places the offset between the widget's own and the target.
 */
#include "game/simple_scene_effect.h"

#include "game/effect_settings.h"
#include "gui/base_widget.h"

namespace game {

using qz::gui::CBaseWidget;

CSimpleSceneEffect::CSimpleSceneEffect(float duration, const qz::misc::Vector<float>& target,
                                       const qz::misc::Vector<float>& beginScale, const qz::misc::Vector<float>& endScale)
    : m_BeginScale(beginScale), m_EndScale(endScale), m_Duration(duration), m_TargetPoint(target)
{
}

void CSimpleSceneEffect::InitWidget(CBaseWidget& widget)
{
    m_SavedMatrix = widget.GetRotation();
    m_StartTime = EffectNow();
    m_Size = widget.GetSize();
    m_Offset = widget.GetOffset();
    if (m_TargetPoint.x < -500.f && m_TargetPoint.y < -500.f)
        m_TargetPoint = m_Size;
    m_TargetPoint = m_TargetPoint - m_Size / 2.f;
    widget.AddFlags(CBaseWidget::FlagDisabled);
    UpdateWidget(widget);
}

void CSimpleSceneEffect::UpdateWidget(CBaseWidget& widget)
{
    qz::misc::Vector<float> s = m_BeginScale;
    const ScaleStep step = StepScale(EffectNow(), m_StartTime, m_Duration, m_BeginScale, m_EndScale, s);
    const qz::misc::Vector<float>& t = m_TargetPoint;
    // Per axis, scale 1 keeps the offset and scale 0 gives the target (stored minus half the
    // size): offset 100, size 200 and target 300 at scale 0.5 give 200.
    const qz::misc::Vector<float> offset(t.x + (m_Offset.x - t.x) * s.x + (1.f - s.x) * m_Size.x / 2.f,
                                         t.y + (m_Offset.y - t.y) * s.y + (1.f - s.y) * m_Size.y / 2.f);
    ApplyScaleStep(*this, widget, step, offset, m_SavedMatrix * qz::misc::MatrixScale(s.x, s.y));
}

} // namespace game
