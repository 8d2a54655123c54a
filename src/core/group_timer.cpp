/*
 * Drives a tree of timer groups. Update takes the step handed down by the parent, scales it by K
 * unless the group is paused, adds it to the group's time and passes the result to each timer and
 * child group. Creating, removing and cloning groups goes through the owning time manager. The
 * group itself only keeps its parent and child links, which SetParent rewires after checking that
 * no loop would form. Any nonzero pause count counts as paused.
 */
#include "core/group_timer.h"

#include <vector>

#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"

namespace qz::core {

void CGroupTimer::Pause(bool pause)
{
    m_PauseCount = StepPauseCount(m_PauseCount, pause);
}

void CGroupTimer::SetK(float k)
{
    m_K = ClampSpeedFactor(k);
}

void CGroupTimer::Update(int step)
{
    if (m_PauseCount) {
        // A paused group hands its timers and children a step of 0, so they stand still whatever
        // their own state.
        m_FrameDelta = 0;
    } else {
        m_FrameDelta = ScaleStep(step, m_K);
        m_Time = AddTime(m_Time, m_FrameDelta);
    }
    // Children get this group's step, not the raw step, so a child's own K acts on top of this
    // group's.
    for (CTimer* timer : m_Timers) timer->Update(m_FrameDelta);
    for (CGroupTimer* child : m_Children) child->Update(m_FrameDelta);
}

CTimer* CGroupTimer::AttachTimer()
{
    return m_Manager->AttachTimer(this);
}

CGroupTimer* CGroupTimer::AttachGroupTimer(const TimerName& name)
{
    return m_Manager->AttachGroupTimer(name, this);
}

CGroupTimer* CGroupTimer::GetChildGroupTimer(const TimerName& name) const
{
    // An empty name never matches, so unnamed groups such as those made by Clone cannot be found
    // here.
    if (name.Empty()) return nullptr;
    for (CGroupTimer* child : m_Children)
        if (child->m_Name == name) return child;
    return nullptr;
}

void CGroupTimer::Destroy()
{
    m_Manager->RemoveGroupTimer(this);
}

CGroupTimer* CGroupTimer::Clone(CGroupTimer* parent) const
{
    std::set<const CGroupTimer*> made;
    // Starts empty for each Clone call and collects every group this clone creates.
    return CloneSkipping(parent ? parent : m_Parent, made);
}

// The copy may be placed inside the very subtree being copied; groups made by this clone are
// never copied again, or the copy would chase itself.
CGroupTimer* CGroupTimer::CloneSkipping(CGroupTimer* parent, std::set<const CGroupTimer*>& made) const
{
    CGroupTimer* copy = m_Manager->AttachGroupTimer(TimerName(), parent);
    made.insert(copy);
    // The snapshot is taken after the copy is attached. When the copy is placed under this group,
    // it is therefore already among the children listed here.
    const std::vector<CTimer*> timers(m_Timers.begin(), m_Timers.end());
    const std::vector<CGroupTimer*> children(m_Children.begin(), m_Children.end());
    for (CTimer* timer : timers) timer->Clone(copy);
    for (CGroupTimer* child : children)
        if (!made.count(child)) child->CloneSkipping(copy, made);
    // The copy starts with the same pause count, time, last step and K, so it runs on from the
    // source's state.
    copy->m_PauseCount = m_PauseCount;
    copy->m_Time = m_Time;
    copy->m_FrameDelta = m_FrameDelta;
    copy->m_K = m_K;
    return copy;
}

bool CGroupTimer::Contains(const CGroupTimer* group) const
{
    // Walks from group up through its parents. It is true when this group is group itself or any
    // ancestor of it.
    for (const CGroupTimer* g = group; g; g = g->m_Parent)
        if (g == this) return true;
    return false;
}

bool CGroupTimer::SetParent(CGroupTimer* parent)
{
    // Example: A holds B and A->SetParent(B) is called. The walk goes B, A, so the call is
    // refused. SetParent(this) is refused at the first step.
    if (parent && Contains(parent)) {
        diag::CLog::Instance().Write("core", diag::LogError, "CGroupTimer::SetParent: \"%s\" cannot go inside itself",
                                     m_Name.c_str());
        return false;
    }
    // Unlinking comes before relinking, so the group never sits in two child sets; a null parent
    // leaves it detached.
    if (m_Parent) m_Parent->m_Children.erase(this);
    m_Parent = parent;
    if (m_Parent) m_Parent->m_Children.insert(this);
    return true;
}

} // namespace qz::core
