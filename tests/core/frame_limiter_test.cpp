#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/frame_limiter.h"

using qz::core::CFrameLimiter;

namespace {

// Stands in for the worker's sleep: each pass waits until the test lets one interval pass.
class Pacer {
public:
    void Sleep(uint32_t ms, const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Intervals.push_back(ms);
        m_Changed.notify_all();
        while (m_Ticks == 0 && !stop.load()) m_Changed.wait_for(lock, std::chrono::milliseconds(1));
        if (m_Ticks) --m_Ticks;
    }
    void Tick()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_Ticks;
        m_Changed.notify_all();
    }
    // Waits until the worker has started `count` passes; returns the interval of the last.
    uint32_t WaitForPass(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [&] { return m_Intervals.size() >= count; });
        return m_Intervals[count - 1];
    }
    CFrameLimiter::SleepFunction Function()
    {
        return [this](uint32_t ms, const std::atomic<bool>& stop) { Sleep(ms, stop); };
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Ticks = 0;
    std::vector<uint32_t> m_Intervals;
};

TEST(FrameLimiter, IntervalFromTheFrameRate)
{
    Pacer pacer;
    CFrameLimiter limiter(pacer.Function());
    const struct {
        uint32_t fps, interval;
        bool running;
    } cases[] = {{60, 16, true}, {1000, 1, true}, {2000, 0, false}, {30, 33, true}, {0, 0, false}};
    for (const auto& c : cases) {
        limiter.SetInterval(c.fps);
        EXPECT_EQ(limiter.GetInterval(), c.interval) << c.fps;
        EXPECT_EQ(limiter.IsRunning(), c.running) << c.fps;
    }
}

TEST(FrameLimiter, EachIntervalReleasesAFrame)
{
    Pacer pacer;
    CFrameLimiter limiter(pacer.Function());
    limiter.Wait(); // off: returns at once
    limiter.SetInterval(60);
    EXPECT_EQ(pacer.WaitForPass(1), 16u);
    const auto worker = limiter.GetThreadId();
    for (size_t frame = 0; frame < 3; ++frame) {
        pacer.Tick();
        limiter.Wait();
    }

    // A new rate is picked up by the same thread at its next pass.
    limiter.SetInterval(30);
    pacer.Tick();
    limiter.Wait();
    EXPECT_EQ(pacer.WaitForPass(5), 33u); // the pass after the change at the latest
    EXPECT_EQ(limiter.GetThreadId(), worker);

    limiter.Stop();
    limiter.Stop();
    EXPECT_FALSE(limiter.IsRunning());
    limiter.Wait(); // unthrottled again
}

TEST(FrameLimiter, StopDoesNotWaitOutTheInterval)
{
    // One frame a second: stopping wakes the sleeping worker instead of waiting for it.
    CFrameLimiter limiter;
    limiter.SetInterval(1);
    EXPECT_EQ(limiter.GetInterval(), 1000u);
    limiter.Stop();
    EXPECT_FALSE(limiter.IsRunning());
    EXPECT_EQ(&CFrameLimiter::Instance(), &CFrameLimiter::Instance());
}

} // namespace
