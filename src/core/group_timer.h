#pragma once
#include <cstdint>
#include <set>

#include "misc/script_liveness.h"
#include "misc/string.h"

namespace qz::core {

class CTimer;
class CTimeManager;

using TimerName = qz::String<char, 24>;

// A named node of the timer tree. Each update it advances by its parent's step times K (nothing
// while paused) and hands its own step to its timers and child groups, so pausing or speeding up
// a group acts on everything below it.
class CGroupTimer : public misc::CScriptTracked {
public:
    int GetTime() const { return m_Time; }
    void SetTime(int ms) { m_Time = ms; }
    int GetFrameDelta() const { return m_FrameDelta; }
    bool IsPaused() const { return m_PauseCount != 0; }
    uint8_t GetPauseCount() const { return m_PauseCount; }
    void Pause(bool pause);
    float GetK() const { return static_cast<float>(m_K); }
    void SetK(float k);
    const TimerName& GetId() const { return m_Name; }

    CTimer* AttachTimer();
    CGroupTimer* AttachGroupTimer(const TimerName& name);
    // The first direct child with this name; null for an empty name or none.
    CGroupTimer* GetChildGroupTimer(const TimerName& name) const;

    // Removes the group with all its timers and child groups.
    void Destroy();
    // An unnamed copy under `parent` (this group's parent when null), with copies of all its
    // timers and child groups.
    CGroupTimer* Clone(CGroupTimer* parent) const;
    // Moves the group under `parent` (detached when null). Refused when `parent` lies inside
    // this group, which would make the tree a loop.
    bool SetParent(CGroupTimer* parent);
    CGroupTimer* GetParent() const { return m_Parent; }
    CTimeManager* GetManager() const { return m_Manager; }
    uint64_t GetSerial() const { return m_Serial; }

    const std::set<CTimer*>& GetTimers() const { return m_Timers; }
    const std::set<CGroupTimer*>& GetChildren() const { return m_Children; }

private:
    friend class CTimeManager;
    friend class CTimer;
    CGroupTimer(CTimeManager* manager, const TimerName& name, CGroupTimer* parent, uint64_t serial)
        : m_Manager(manager), m_Name(name), m_Parent(parent), m_Serial(serial)
    {
    }
    ~CGroupTimer() = default;
    void Update(int step);
    bool Contains(const CGroupTimer* group) const;
    CGroupTimer* CloneSkipping(CGroupTimer* parent, std::set<const CGroupTimer*>& made) const;

    CTimeManager* m_Manager;
    TimerName m_Name;
    std::set<CGroupTimer*> m_Children;
    std::set<CTimer*> m_Timers;
    int m_Time = 0;
    int m_FrameDelta = 0;
    uint8_t m_PauseCount = 0;
    int8_t m_K = 1;
    CGroupTimer* m_Parent;
    uint64_t m_Serial;
};

} // namespace qz::core
