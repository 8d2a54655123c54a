/*
 * Sets a sound's volume, balance, priority and repeat count with clamping; -2 leaves priority,
 * repeat count or balance unchanged, and a change with a time or delay becomes a fade ramp on the
 * timer group instead of an immediate change.
 */
#include "sound/basesound.h"

namespace qz::sound {

CBaseSound::CBaseSound(core::CGroupTimer* timerGroup) : m_TimerGroup(timerGroup) {}

CBaseSound::~CBaseSound() = default;

float CBaseSound::Clamp(float value, float a, float b)
{
    // Bounds in either order: Clamp(150, 100, 0) gives lo 0 and hi 100, and returns 100.
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (!(value >= lo))
        return lo; // NaN too
    return value > hi ? hi : value;
}

void CBaseSound::ChangeVolume(float delta, float time, float delay)
{
    if (time == 0.0f && delay == 0.0f)
        m_Volume = Clamp(m_Volume + delta, 0.0f, 100.0f);
    else
        m_VolumeFades.emplace_back(m_TimerGroup, delta, time, delay);
}

void CBaseSound::SetVolume(float volume, float time, float delay)
{
    m_VolumeFades.clear();
    // The target becomes a delta from the current volume: at 80, SetVolume(30, 2, 0) queues a ramp
    // of -50 over 2.
    ChangeVolume(Clamp(volume, 0.0f, 100.0f) - m_Volume, time, delay);
}

void CBaseSound::SetPriority(int priority)
{
    if (priority == -2)
        return;
    m_Priority = priority < 0 ? 0 : priority;
}

void CBaseSound::SetRepeatCount(int count)
{
    if (count == -2)
        return;
    m_RepeatCount = count < 0 ? -1 : count;
}

void CBaseSound::SetBalance(float balance, float time, float delay)
{
    if (balance == -2.0f)
        return;
    if (time != 0.0f || delay != 0.0f)
        m_BalanceFade = CFadeRamp(m_TimerGroup, Clamp(balance, -1.0f, 1.0f) - m_Balance, time, delay);
    else
        m_Balance = Clamp(balance, -1.0f, 1.0f);
}

void CBaseSound::SetSpeed(float) {}

} // namespace qz::sound
