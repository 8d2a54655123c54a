#pragma once
#include <cstdint>

namespace qz::core {

class CTimer;
class CGroupTimer;
class CTimeManager;

// Owns one timer: destroying the wrapper or giving it another timer removes the held one.
// Copying makes a clone, never a second owner. A timer that was removed behind the wrapper's back
// (say, with its group) is noticed by its serial number: Get then gives null and the wrapper
// leaves the manager alone.
class CTimerWrapper {
public:
    CTimerWrapper() = default;
    CTimerWrapper(CTimer* timer); // takes over the timer
    CTimerWrapper(const CTimerWrapper& other);
    CTimerWrapper(CTimerWrapper&& other) noexcept;
    CTimerWrapper& operator=(const CTimerWrapper& other);
    CTimerWrapper& operator=(CTimerWrapper&& other) noexcept;
    ~CTimerWrapper();

    void Reset(CTimer* timer = nullptr);
    void Assign(const CTimerWrapper& other);
    CTimer* Get() const;
    CTimer* operator->() const { return Get(); }

private:
    void Hold(CTimer* timer);
    CTimer* m_Timer = nullptr;
    CTimeManager* m_Manager = nullptr;
    uint64_t m_Serial = 0;
};

// The same for a group timer (with everything below it).
class CGroupTimerWrapper {
public:
    CGroupTimerWrapper() = default;
    CGroupTimerWrapper(CGroupTimer* group);
    CGroupTimerWrapper(const CGroupTimerWrapper& other);
    CGroupTimerWrapper(CGroupTimerWrapper&& other) noexcept;
    CGroupTimerWrapper& operator=(const CGroupTimerWrapper& other);
    CGroupTimerWrapper& operator=(CGroupTimerWrapper&& other) noexcept;
    ~CGroupTimerWrapper();

    void Reset(CGroupTimer* group = nullptr);
    void Assign(const CGroupTimerWrapper& other);
    CGroupTimer* Get() const;
    CGroupTimer* operator->() const { return Get(); }

private:
    void Hold(CGroupTimer* group);
    CGroupTimer* m_Group = nullptr;
    CTimeManager* m_Manager = nullptr;
    uint64_t m_Serial = 0;
};

} // namespace qz::core
