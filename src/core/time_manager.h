#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "core/group_timer.h"
#include "core/timer.h"

namespace qz::core {

// The application time of the current frame in milliseconds, written by every Update, for code
// that stamps things with time without asking the manager (texture use, Lua collection pacing).
extern int g_AppTime;

// Milliseconds since it was set up, from a monotonic clock (the steady clock unless a test hands
// in its own).
class CTimeSource {
public:
    using Clock = std::function<double()>;
    void Init(Clock clock);
    double GetTime() const;

private:
    Clock m_Clock;
    double m_Start = 0.0;
};

// The program's clock: once per frame turns the time source into the application time and
// hands the step down the tree of group timers. Main thread only.
class CTimeManager {
public:
    // The process-wide manager on the steady clock, created on first use and kept to the end of
    // the process (holders of timers may outlive any static destructor).
    static CTimeManager& Instance();
    // The clock that manager is made on; only a call before its first use has an effect (tests
    // that drive the program's own clock).
    static void SetInstanceClock(CTimeSource::Clock clock);

    // A manager of its own on the given clock (milliseconds); tests use this.
    explicit CTimeManager(CTimeSource::Clock clock = {});
    ~CTimeManager();
    CTimeManager(const CTimeManager&) = delete;
    CTimeManager& operator=(const CTimeManager&) = delete;

    void Update();
    // Counted pause of the root group; on resume the time spent paused is skipped.
    void Pause(bool pause);
    // The longest step one update takes, in ms (0, the default: no limit). The rest of a longer
    // frame is skipped as time spent paused is: while input is recorded or replayed the
    // application sets it, so the time a slow machine spends over one frame does not run a replay
    // ahead of the program it drives.
    void SetMaxStep(int ms) { m_MaxStep = ms > 0 ? ms : 0; }
    int GetMaxStep() const { return m_MaxStep; }

    int GetTime() const { return m_AppTime; }
    int GetAppTime() const;
    float GetRealTime() const { return static_cast<float>(m_Source.GetTime()); }
    int GetFrameTime() const { return m_FrameTime; }
    CGroupTimer* GetRootGroup() const { return m_Root; }

    CTimer* AttachTimer(CGroupTimer* group = nullptr);
    CGroupTimer* AttachGroupTimer(const TimerName& name, CGroupTimer* parent = nullptr);
    // The group last attached under this name; null for an empty name or an unknown one.
    CGroupTimer* GetTimer(const TimerName& name) const;
    // Objects the manager does not hold are ignored.
    void RemoveTimer(CTimer* timer);
    void RemoveGroupTimer(CGroupTimer* group);

    bool HoldsTimer(const CTimer* timer) const { return m_Timers.count(const_cast<CTimer*>(timer)) != 0; }
    bool HoldsGroup(const CGroupTimer* group) const
    {
        return m_Groups.count(const_cast<CGroupTimer*>(group)) != 0;
    }

private:
    std::set<CTimer*> m_Timers;
    std::set<CGroupTimer*> m_Groups;
    std::map<TimerName, CGroupTimer*> m_Named;
    CGroupTimer* m_Root = nullptr;
    int m_AppTime = 0;
    float m_PauseOffset = 0.0f;
    int m_FrameTime = 0;
    int m_MaxStep = 0;
    uint64_t m_NextSerial = 1;
    CTimeSource m_Source;
};

} // namespace qz::core
