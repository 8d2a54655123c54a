#pragma once
#include "core/timer_wrapper.h"

namespace qz::core {
class CGroupTimer;
}

namespace qz::sound {

// A linear ramp of a value over sound time: `delta` is spread between start and end, measured on
// a timer of its own in the "AudioManager" group, so it stands still while sound time is paused.
// Copies get a clone of the timer and so keep the same start and end.
class CFadeRamp {
public:
    CFadeRamp() = default; // idle
    CFadeRamp(core::CGroupTimer* group, float delta, float duration, float delay);

    // The part of delta between the last step and now.
    float Step();
    void SetPaused(bool pause);
    bool HasStarted() const { return Now() >= m_Start; }
    bool IsFinished() const { return m_LastStep >= m_End && (m_End > m_Start || m_Fired); }
    bool IsIdle() const { return m_Idle; }

private:
    float Now() const;

    core::CTimerWrapper m_Timer;
    float m_Start = 0.0f;
    float m_End = 0.0f;
    float m_LastStep = 0.0f;
    float m_Delta = 0.0f;
    bool m_Idle = true;   // built without a change to make (not just of zero length)
    bool m_Fired = false; // a zero-length ramp has handed out its delta
};

} // namespace qz::sound
