/*
 * Fades a scene object's transparency using the effect's own timer, attached to the given group or
 * to the time manager.
 */
#include "qe/alpha_effect.h"

#include "core/time_manager.h"
#include "core/timer.h"

namespace qe {

CAlphaEffect::CAlphaEffect(CBaseSceneObject* target, bool fadeIn, bool hold, float duration,
                           qz::core::CGroupTimer* timerGroup)
    : m_Target(target), m_Duration(duration),
      m_Timer(timerGroup ? timerGroup->AttachTimer() : qz::core::CTimeManager::Instance().AttachTimer()),
      m_FadeIn(fadeIn), m_Hold(hold)
{
}

bool CAlphaEffect::Update()
{
    qz::core::CTimer* timer = m_Timer.Get();
    // With no timer, t lands past the duration, so the effect restores -1 and ends on this call.
    float t = timer ? float(timer->GetTime()) : m_Duration + 1.0f;
    if (double(m_Duration) > 0.1) {
        if (m_Hold) m_Target->SetTransparency(1.0f);
        else if (m_FadeIn) m_Target->SetTransparency(t / m_Duration);
        else m_Target->SetTransparency(1 - t / m_Duration);
    }
    if (t > m_Duration) {
        m_Target->SetTransparency(-1.0f);
        return false;
    }
    return true;
}

} // namespace qe
