/*
 * Declares the state that sounds share, with getters and virtual setters; timed volume changes
 * pile up as a list of ramps, while balance keeps a single ramp that each timed SetBalance
 * replaces.
 */
#pragma once
#include <list>

#include "misc/string.h"
#include "sound/faderamp.h"

namespace qz::core {
class CGroupTimer;
}

namespace qz::sound {

// What a declared sound and a playing sound share: volume (0..100), balance (-1..1), priority,
// repeat count (-1 endless), group and the fades.
class CBaseSound {
public:
    explicit CBaseSound(core::CGroupTimer* timerGroup = nullptr);
    CBaseSound(const CBaseSound&) = default;
    CBaseSound& operator=(const CBaseSound&) = default;
    virtual ~CBaseSound();

    virtual void ChangeVolume(float delta, float time, float delay);
    virtual void SetVolume(float volume, float time, float delay);
    virtual void SetPriority(int priority);
    virtual void SetRepeatCount(int count);
    virtual void SetBalance(float balance, float time, float delay);
    virtual void SetSpeed(float speed);

    float GetVolume() const { return m_Volume; }
    int GetPriority() const { return m_Priority; }
    int GetRepeatCount() const { return m_RepeatCount; }
    float GetBalance() const { return m_Balance; }
    float GetSpeed() const { return 1.0f; }
    const StringA88& GetGroup() const { return m_Group; }
    void SetGroup(const StringA88& group) { m_Group = group; }
    bool IsStopped() const { return m_Stopped; }
    // Drops the pending volume ramps without applying what they have not yet handed out.
    void ClearVolumeFades() { m_VolumeFades.clear(); }
    core::CGroupTimer* GetTimerGroup() const { return m_TimerGroup; }

    // Two bounds in either order.
    static float Clamp(float value, float a, float b);

protected:
    bool m_Stopped = false;
    int m_Priority = 0;
    // Defaults to 1; in SetRepeatCount, negatives other than -2 become -1.
    int m_RepeatCount = 1;
    float m_Volume = 100.0f;
    float m_Balance = 0.0f;
    // One ramp for each timed ChangeVolume; SetVolume empties the list first.
    std::list<CFadeRamp> m_VolumeFades;
    CFadeRamp m_BalanceFade;
    CFadeRamp m_StopFade;
    StringA88 m_Group;
    // Passed to every ramp; when it is null the ramps get no timer and read their time as 0.
    core::CGroupTimer* m_TimerGroup = nullptr;
};

} // namespace qz::sound
