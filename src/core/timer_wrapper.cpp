/*
 * Owning handles for timers and group timers. Each wrapper keeps the pointer, its manager and the
 * serial number seen when it took the object. Get checks all three, so an object removed
 * elsewhere, or a newer one at the same address, reads as null. Reset destroys the previously held
 * live object before taking the new one. Copies go through Assign, which clones the source so two
 * wrappers never own one object. Moves hand over the three fields and leave the source empty, so
 * its destructor does nothing.
 */
#include "core/timer_wrapper.h"

#include <utility>

#include "core/time_manager.h"

namespace qz::core {

CTimerWrapper::CTimerWrapper(CTimer* timer)
{
    Hold(timer);
}

CTimerWrapper::CTimerWrapper(const CTimerWrapper& other)
{
    Assign(other);
}

CTimerWrapper::CTimerWrapper(CTimerWrapper&& other) noexcept
    : m_Timer(std::exchange(other.m_Timer, nullptr)), m_Manager(std::exchange(other.m_Manager, nullptr)),
      m_Serial(std::exchange(other.m_Serial, 0))
{
}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& other)
{
    // Without the check, self-assignment would replace the held timer with a clone of itself.
    if (this != &other) Assign(other);
    return *this;
}

CTimerWrapper& CTimerWrapper::operator=(CTimerWrapper&& other) noexcept
{
    if (this != &other) {
        // This wrapper's own timer is destroyed first; the other's fields are then taken as they
        // are, without cloning.
        Reset();
        m_Timer = std::exchange(other.m_Timer, nullptr);
        m_Manager = std::exchange(other.m_Manager, nullptr);
        m_Serial = std::exchange(other.m_Serial, 0);
    }
    return *this;
}

CTimerWrapper::~CTimerWrapper()
{
    Reset();
}

void CTimerWrapper::Hold(CTimer* timer)
{
    m_Timer = timer;
    m_Manager = timer ? timer->GetManager() : nullptr;
    m_Serial = timer ? timer->GetSerial() : 0;
}

CTimer* CTimerWrapper::Get() const
{
    // The manager is asked first, so the timer's memory is read only once the address is known to
    // be held. A differing serial means another timer now lives at that address.
    if (!m_Timer || !m_Manager->HoldsTimer(m_Timer) || m_Timer->GetSerial() != m_Serial) return nullptr;
    return m_Timer;
}

void CTimerWrapper::Reset(CTimer* timer)
{
    // Skipping the destroy when the new timer is the held one lets Reset(Get()) keep it instead of
    // freeing what it then holds.
    if (CTimer* held = Get(); held && held != timer) held->Destroy();
    Hold(timer);
}

void CTimerWrapper::Assign(const CTimerWrapper& other)
{
    CTimer* source = other.Get();
    // Clone(nullptr) puts the copy in the source's group. An empty or dead source leaves this
    // wrapper empty once its own timer is destroyed.
    CTimer* copy = source ? source->Clone(nullptr) : nullptr;
    Reset(copy);
}

CGroupTimerWrapper::CGroupTimerWrapper(CGroupTimer* group)
{
    Hold(group);
}

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& other)
{
    Assign(other);
}

CGroupTimerWrapper::CGroupTimerWrapper(CGroupTimerWrapper&& other) noexcept
    : m_Group(std::exchange(other.m_Group, nullptr)), m_Manager(std::exchange(other.m_Manager, nullptr)),
      m_Serial(std::exchange(other.m_Serial, 0))
{
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(const CGroupTimerWrapper& other)
{
    if (this != &other) Assign(other);
    return *this;
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(CGroupTimerWrapper&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_Group = std::exchange(other.m_Group, nullptr);
        m_Manager = std::exchange(other.m_Manager, nullptr);
        m_Serial = std::exchange(other.m_Serial, 0);
    }
    return *this;
}

CGroupTimerWrapper::~CGroupTimerWrapper()
{
    Reset();
}

void CGroupTimerWrapper::Hold(CGroupTimer* group)
{
    m_Group = group;
    m_Manager = group ? group->GetManager() : nullptr;
    m_Serial = group ? group->GetSerial() : 0;
}

CGroupTimer* CGroupTimerWrapper::Get() const
{
    // Same check order as for timers: manager membership first, then the serial.
    if (!m_Group || !m_Manager->HoldsGroup(m_Group) || m_Group->GetSerial() != m_Serial) return nullptr;
    return m_Group;
}

void CGroupTimerWrapper::Reset(CGroupTimer* group)
{
    // As for timers, re-handing the held group keeps it alive.
    if (CGroupTimer* held = Get(); held && held != group) held->Destroy();
    Hold(group);
}

void CGroupTimerWrapper::Assign(const CGroupTimerWrapper& other)
{
    CGroupTimer* source = other.Get();
    // The clone goes under the same parent as the source's group would choose for a null argument.
    CGroupTimer* copy = source ? source->Clone(nullptr) : nullptr;
    Reset(copy);
}

} // namespace qz::core
