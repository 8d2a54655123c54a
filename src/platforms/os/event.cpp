/*
 * Implements CEvent with one flag guarded by a mutex and a condition variable. Set raises the flag
 * and wakes one waiter or, for a manual event, all of them. Waiters sleep until the flag is up,
 * and an automatic event's waiter lowers it again while still holding the lock.
 */
#include "platforms/os/event.h"

#include <chrono>

namespace qz::os {

CEvent::CEvent(bool manualReset, bool initiallySet) : m_Set(initiallySet), m_Manual(manualReset) {}

void CEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Set = true;
    }
    // Waking happens after the lock is released; a woken waiter rechecks the flag under the lock,
    // so only one waiter consumes an automatic event.
    if (m_Manual)
        m_Signal.notify_all();
    else
        m_Signal.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Set = false;
}

void CEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Signal.wait(lock, [this] { return m_Set; });
    if (!m_Manual) m_Set = false;
}

bool CEvent::WaitFor(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The predicate form absorbs spurious wakeups; false means the flag was still down when the
    // time ran out.
    if (!m_Signal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Set; }))
        return false;
    if (!m_Manual) m_Set = false;
    return true;
}

} // namespace qz::os
