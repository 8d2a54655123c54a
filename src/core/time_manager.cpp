#include "core/time_manager.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "diag/log.h"

namespace qz::core {

int g_AppTime = 0;

namespace {

double SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Float to int, truncated toward zero; values out of range (never in a sane run) are held at the ends.
int Truncate(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

CTimeSource::Clock& InstanceClock()
{
    static CTimeSource::Clock clock;
    return clock;
}

} // namespace

void CTimeSource::Init(Clock clock)
{
    m_Clock = clock ? std::move(clock) : Clock(&SteadyMilliseconds);
    m_Start = m_Clock();
    // The steady clock stands in for the 1 ms multimedia timer.
    diag::CLog::Instance().Write("core", diag::LogInfo, "Time system choose multimedia timer");
}

double CTimeSource::GetTime() const
{
    return m_Clock ? m_Clock() - m_Start : 0.0;
}

CTimeManager& CTimeManager::Instance()
{
    static CTimeManager* manager = new CTimeManager(InstanceClock());
    return *manager;
}

void CTimeManager::SetInstanceClock(CTimeSource::Clock clock)
{
    InstanceClock() = std::move(clock);
}

CTimeManager::CTimeManager(CTimeSource::Clock clock)
{
    m_Source.Init(std::move(clock));
    m_Root = AttachGroupTimer(TimerName(), nullptr);
    // The first update's step counts from here: the application time starts at the real time
    // (never below zero, which the unsigned use stamps would read as far in the future) and the
    // offset is what lies between them, as after a resume.
    const float real = GetRealTime();
    m_AppTime = Truncate(real);
    m_PauseOffset = real - static_cast<float>(m_AppTime);
}

CTimeManager::~CTimeManager()
{
    for (CTimer* timer : m_Timers) delete timer;
    for (CGroupTimer* group : m_Groups) delete group;
}

int CTimeManager::GetAppTime() const
{
    return m_Root->GetTime();
}

void CTimeManager::Update()
{
    // Single precision on purpose: every consumer of frame steps was tuned with it.
    const float now = GetRealTime();
    float step = (now - m_PauseOffset) - static_cast<float>(m_AppTime);
    if (m_MaxStep > 0 && step > static_cast<float>(m_MaxStep)) {
        // The rest of a long frame is skipped as time spent paused is.
        step = static_cast<float>(m_MaxStep);
        m_AppTime += m_MaxStep;
        m_PauseOffset = now - static_cast<float>(m_AppTime);
    } else {
        m_AppTime = Truncate(now - m_PauseOffset);
    }
    g_AppTime = m_AppTime;
    m_Root->Update(Truncate(step));
    m_FrameTime = m_Root->GetFrameDelta();
}

void CTimeManager::Pause(bool pause)
{
    const bool wasPaused = m_Root->IsPaused();
    m_Root->Pause(pause);
    if (wasPaused && !m_Root->IsPaused()) {
        const float real = GetRealTime();
        m_PauseOffset = real - static_cast<float>(m_AppTime);
        m_AppTime = Truncate(real - m_PauseOffset);
    }
}

CTimer* CTimeManager::AttachTimer(CGroupTimer* group)
{
    if (!group) group = m_Root;
    auto* timer = new CTimer(this, group, m_NextSerial++);
    m_Timers.insert(timer);
    if (group) group->m_Timers.insert(timer);
    return timer;
}

CGroupTimer* CTimeManager::AttachGroupTimer(const TimerName& name, CGroupTimer* parent)
{
    if (!parent) parent = m_Root; // null only while the root itself is made
    auto* group = new CGroupTimer(this, name, parent, m_NextSerial++);
    m_Groups.insert(group);
    if (!name.Empty()) m_Named[name] = group;
    if (parent) parent->m_Children.insert(group);
    return group;
}

CGroupTimer* CTimeManager::GetTimer(const TimerName& name) const
{
    if (name.Empty()) return nullptr;
    auto it = m_Named.find(name);
    return it == m_Named.end() ? nullptr : it->second;
}

void CTimeManager::RemoveTimer(CTimer* timer)
{
    auto it = m_Timers.find(timer);
    if (it == m_Timers.end()) return;
    if (timer->m_Group && HoldsGroup(timer->m_Group)) timer->m_Group->m_Timers.erase(timer);
    m_Timers.erase(it);
    delete timer;
}

void CTimeManager::RemoveGroupTimer(CGroupTimer* group)
{
    if (!HoldsGroup(group)) return;
    if (group == m_Root) {
        diag::CLog::Instance().Write("core", diag::LogWarning, "CTimeManager: the root timer group stays");
        return;
    }
    // The name goes only when it is still this group's: a group attached later under the same name
    // keeps it.
    if (!group->m_Name.Empty()) {
        auto named = m_Named.find(group->m_Name);
        if (named != m_Named.end() && named->second == group) m_Named.erase(named);
    }
    if (group->m_Parent && HoldsGroup(group->m_Parent)) group->m_Parent->m_Children.erase(group);
    const std::vector<CTimer*> timers(group->m_Timers.begin(), group->m_Timers.end());
    for (CTimer* timer : timers) RemoveTimer(timer);
    const std::vector<CGroupTimer*> children(group->m_Children.begin(), group->m_Children.end());
    for (CGroupTimer* child : children) RemoveGroupTimer(child);
    m_Groups.erase(group);
    delete group;
}

} // namespace qz::core
