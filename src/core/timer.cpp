/*
 * Implements the per-timer arithmetic. The speed factor is clamped to a signed byte, and pause
 * requests move a counter that saturates at both ends. Each step is scaled by K and added to the
 * time with unsigned wraparound. Update is private and reached only through the friend manager and
 * group. Clone and Destroy go through the owning manager. SetGroup keeps the group's timer set in
 * step with the timer's own group pointer.
 */
#include "core/timer.h"

#include <cmath>

#include "core/group_timer.h"
#include "core/time_manager.h"

namespace qz::core {

int8_t ClampSpeedFactor(float k)
{
    // NaN would fail every comparison and make the cast undefined, so it maps to 0, a stopped
    // timer.
    if (std::isnan(k)) return 0;
    // Truncation comes before clamping: -0.9 gives 0, 1.99 gives 1, 300 gives 127.
    const float t = std::trunc(k);
    if (t <= -128.0f) return -128;
    if (t >= 127.0f) return 127;
    return static_cast<int8_t>(t);
}

uint8_t StepPauseCount(uint8_t count, bool pause)
{
    // Saturating both ways: a pause at 255 stays 255 instead of wrapping to 0 (running), and extra
    // resumes at 0 do nothing.
    if (pause) return count == 255 ? count : static_cast<uint8_t>(count + 1);
    return count == 0 ? count : static_cast<uint8_t>(count - 1);
}

// Times are 32-bit and wrap after about 24 days (sooner with a large K); the arithmetic is done
// wide so that the wrap is well defined.
int ScaleStep(int step, int k)
{
    // The product is formed in 64 bits (100 ms at K 127 is 12700) and reduced modulo 2^32, so no
    // signed overflow occurs.
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(step) * k));
}

int AddTime(int time, int step)
{
    // Unsigned addition wraps modulo 2^32 instead of overflowing a signed int.
    return static_cast<int>(static_cast<uint32_t>(time) + static_cast<uint32_t>(step));
}

void CTimer::Pause(bool pause)
{
    m_PauseCount = StepPauseCount(m_PauseCount, pause);
}

void CTimer::SetK(float k)
{
    m_K = ClampSpeedFactor(k);
}

void CTimer::Update(int step)
{
    if (m_PauseCount) {
        // A paused timer reports a zero delta for the frame and keeps its time.
        m_FrameDelta = 0;
        return;
    }
    m_FrameDelta = ScaleStep(step, m_K);
    m_Time = AddTime(m_Time, m_FrameDelta);
}

void CTimer::Destroy()
{
    m_Manager->RemoveTimer(this);
}

CTimer* CTimer::Clone(CGroupTimer* group) const
{
    // A null group falls back to this timer's own group.
    CTimer* copy = m_Manager->AttachTimer(group ? group : m_Group);
    copy->m_Time = m_Time;
    copy->m_FrameDelta = m_FrameDelta;
    copy->m_PauseCount = m_PauseCount;
    copy->m_K = m_K;
    return copy;
}

void CTimer::SetGroup(CGroupTimer* group)
{
    // Erasing before inserting means rejoining the same group leaves exactly one entry in its set.
    if (m_Group) m_Group->m_Timers.erase(this);
    m_Group = group;
    if (m_Group) m_Group->m_Timers.insert(this);
}

} // namespace qz::core
