/*
 * Measures time on a timer attached to the given group and hands out a ramp's change through Step,
 * in pieces proportional to the time since the previous step.
 */
#include "sound/faderamp.h"

#include "core/group_timer.h"
#include "core/timer.h"

namespace qz::sound {

CFadeRamp::CFadeRamp(core::CGroupTimer* group, float delta, float duration, float delay)
    : m_Delta(delta), m_Idle(false)
{
    if (group)
        m_Timer.Reset(group->AttachTimer());
    m_Start = Now() + delay;
    m_LastStep = m_Start;
    // A negative duration counts as zero, which turns the ramp into a one-shot jump at its start.
    m_End = m_Start + (duration > 0.0f ? duration : 0.0f);
}

float CFadeRamp::Now() const
{
    core::CTimer* timer = m_Timer.Get();
    return timer ? float(timer->GetTime()) : 0.0f;
}

float CFadeRamp::Step()
{
    const float now = Now();
    if (m_Idle)
        return 0.0f;
    if (now < m_Start) {
        m_LastStep = now;
        return 0.0f;
    }
    if (m_End <= m_Start) {
        // A jump: the whole change at the first step at or after the start.
        m_LastStep = now;
        if (m_Fired)
            return 0.0f;
        m_Fired = true;
        return m_Delta;
    }
    const float upto = now >= m_End ? m_End : now;
    const float from = m_LastStep >= m_Start ? m_LastStep : m_Start;
    m_LastStep = now;
    if (upto <= from)
        return 0.0f;
    // Delta 30 over 2 s from 0: steps at 0.5, 1.5 and 3 return 7.5, 15 and 7.5, which sum to 30.
    return m_Delta * (upto - from) / (m_End - m_Start);
}

void CFadeRamp::SetPaused(bool pause)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->Pause(pause);
}

} // namespace qz::sound
