/*
 * Drives the worker thread behind CFrameLimiter. SetInterval starts or stops the worker on the
 * main thread. The worker sleeps each interval and then sets the event, and Wait blocks on that
 * event.
 */
#include "core/frame_limiter.h"

#include <chrono>
#include <system_error>

#include "diag/log.h"
#include "platforms/os/threads.h"

namespace qz::core {

CFrameLimiter& CFrameLimiter::Instance()
{
    // Built on first use and destroyed at exit, where the destructor's Stop joins the worker.
    static CFrameLimiter limiter;
    return limiter;
}

CFrameLimiter::CFrameLimiter(SleepFunction sleep) : m_Sleep(std::move(sleep)) {}

CFrameLimiter::~CFrameLimiter()
{
    Stop();
}

void CFrameLimiter::SetInterval(uint32_t fps)
{
    // Uses integer division: 60 fps gives 16 ms, 1000 gives 1, and 1001 or more gives 0, which
    // turns limiting off.
    const uint32_t interval = fps ? 1000 / fps : 0;
    m_Interval.store(interval);
    if (interval) {
        if (!m_Event) m_Event = std::make_unique<os::CEvent>();
        if (!m_Thread.joinable()) {
            m_Stop.store(false);
            try {
                m_Thread = std::thread(&CFrameLimiter::ThreadProc, this);
            } catch (const std::system_error& e) {
                diag::CLog::Instance().Write("core", diag::LogError, "CFrameLimiter: cannot start its thread: %s",
                                             e.what());
                // If the thread cannot start, limiting is switched off, so Wait never blocks on an
                // event that nothing sets.
                m_Interval.store(0);
                m_Event.reset();
            }
        }
        return;
    }
    if (m_Thread.joinable()) {
        {
            // The flag is set under the wake lock, so the worker either sees it in its wait
            // predicate or is already waiting when the notify arrives. Without the lock the notify
            // could be lost, and join would wait out a whole interval.
            std::lock_guard<std::mutex> guard(m_WakeLock);
            m_Stop.store(true);
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    m_Event.reset(); // only after the worker has ended, so it never signals a dropped event
}

void CFrameLimiter::Wait()
{
    if (m_Event) m_Event->Wait();
}

void CFrameLimiter::InterruptibleSleep(uint32_t ms, const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(m_WakeLock);
    m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop.load(); });
}

void CFrameLimiter::ThreadProc()
{
    os::RaiseCurrentThreadPriority();
    for (;;) {
        const uint32_t interval = m_Interval.load();
        if (interval == 0 || m_Stop.load()) break;
        if (m_Sleep)
            m_Sleep(interval, m_Stop);
        else
            InterruptibleSleep(interval, m_Stop);
        // Checked again after the sleep, so a stop that woke the worker sets no event.
        if (m_Stop.load()) break;
        m_Event->Set();
    }
}

} // namespace qz::core
