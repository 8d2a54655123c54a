#pragma once
#include <cstdint>
#include <mutex>

namespace qz::misc {

// A lock the owning thread may take again (as a Windows critical section).
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { m_Mutex.lock(); }
    bool TryEnter() { return m_Mutex.try_lock(); }
    void Leave() { m_Mutex.unlock(); }

    // For std::lock_guard and friends.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_Mutex;
};

void SleepMs(uint32_t milliseconds);

// Starts a detached thread that calls function(argument). False, with one log line, when the
// system cannot start a thread.
using ThreadFunction = void (*)(void* argument);
bool StartThread(ThreadFunction function, void* argument);

} // namespace qz::misc
