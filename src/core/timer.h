#pragma once
#include <cstdint>

#include "misc/script_liveness.h"

namespace qz::core {

class CGroupTimer;
class CTimeManager;

// A plain timer inside a group: advances by the group's step times its speed factor K while
// not paused. Made and owned by the time manager; script holders learn when it is removed.
class CTimer : public misc::CScriptTracked {
public:
    int GetTime() const { return m_Time; }
    void SetTime(int ms) { m_Time = ms; }
    int GetFrameDelta() const { return m_FrameDelta; }
    bool IsPaused() const { return m_PauseCount != 0; }
    // Counted: n pauses need n resumes. The count stops at 255 rather than wrap back to running.
    void Pause(bool pause);
    float GetK() const { return static_cast<float>(m_K); }
    // Truncated toward zero and held to -128..127: 0.5 stops the timer, negative runs it backwards.
    void SetK(float k);

    // Removes this timer from its manager (the object is deleted).
    void Destroy();
    // A new timer in `group` (this timer's group when null) with the same time, step, pauses and K.
    CTimer* Clone(CGroupTimer* group) const;
    // Leaves the current group and joins `group` (none when null: the timer then stands still).
    void SetGroup(CGroupTimer* group);
    CGroupTimer* GetGroup() const { return m_Group; }
    CTimeManager* GetManager() const { return m_Manager; }
    // Unique in the run; tells a holder whether the object at an address is still the one it held.
    uint64_t GetSerial() const { return m_Serial; }

private:
    friend class CTimeManager;
    friend class CGroupTimer;
    CTimer(CTimeManager* manager, CGroupTimer* group, uint64_t serial)
        : m_Manager(manager), m_Group(group), m_Serial(serial)
    {
    }
    ~CTimer() = default;
    void Update(int step);

    int m_Time = 0;
    int m_FrameDelta = 0;
    uint8_t m_PauseCount = 0;
    int8_t m_K = 1;
    CTimeManager* m_Manager;
    CGroupTimer* m_Group;
    uint64_t m_Serial;
};

// Shared by timers and groups.
int8_t ClampSpeedFactor(float k);
uint8_t StepPauseCount(uint8_t count, bool pause);
int ScaleStep(int step, int k);
int AddTime(int time, int step);

} // namespace qz::core
