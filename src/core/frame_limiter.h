#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platforms/os/event.h"

namespace qz::core {

// Holds the main loop to a frame rate: a worker thread sleeps one frame interval, then signals an
// automatic-reset event that Wait takes. A loop faster than the interval waits for the next
// signal; a slower one finds it set, and signals never pile up, so at most one frame is released
// per interval.
class CFrameLimiter {
public:
    // Sleeps the interval unless the stop flag rises first; tests hand in their own pacing.
    using SleepFunction = std::function<void(uint32_t ms, const std::atomic<bool>& stop)>;

    static CFrameLimiter& Instance();

    explicit CFrameLimiter(SleepFunction sleep = {});
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // Interval = 1000 / fps ms (0, no limit, for 0 or more than 1000 fps); starts the worker when
    // needed, stops it and drops the event for no limit. A changed rate takes effect at the
    // worker's next pass. Main thread only.
    void SetInterval(uint32_t fps);
    // Waits for the signal when limiting; returns at once otherwise.
    void Wait();
    void Stop() { SetInterval(0); }

    uint32_t GetInterval() const { return m_Interval.load(); }
    bool IsRunning() const { return m_Thread.joinable(); }
    std::thread::id GetThreadId() const { return m_Thread.get_id(); }

private:
    void ThreadProc();
    void InterruptibleSleep(uint32_t ms, const std::atomic<bool>& stop);

    std::atomic<uint32_t> m_Interval{0};
    std::atomic<bool> m_Stop{false};
    std::unique_ptr<os::CEvent> m_Event;
    std::thread m_Thread;
    SleepFunction m_Sleep;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
};

} // namespace qz::core
