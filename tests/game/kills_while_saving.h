#pragma once
// Kills at random moments of a forked child's saves. The moment is a fraction of three of the
// child's own save cycles, measured by the child once its pages are copied, and counts from the
// child's report: not from fork() (a loaded machine may take long to follow it with the child) and
// not at the parent's pace (a forked copy saves slower than its parent while it copies its pages).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace kills {

// In the child: one cycle to copy its pages, one timed, the time reported on `fd`, then saves
// until killed.
template <class Cycle>
[[noreturn]] void SaveUntilKilled(int fd, Cycle cycle)
{
    cycle();
    const auto begun = std::chrono::steady_clock::now();
    cycle();
    const int64_t us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun).count();
    if (write(fd, &us, sizeof us) != ssize_t(sizeof us))
        _exit(101);
    for (;;) cycle();
}

// In the parent: waits (a minute at most) for the child's report on `fd`, then kills it at
// `moment` (in [0, 1)) of three of its cycles and 200 us. The child's cycle in microseconds, or
// -1 when no report came (the child is killed then too).
inline int64_t KillAt(int fd, pid_t child, double moment)
{
    int64_t us = -1;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 60000) != 1 || read(fd, &us, sizeof us) != ssize_t(sizeof us)) {
        kill(child, SIGKILL);
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(moment * double(3 * us + 200))));
    kill(child, SIGKILL);
    return us;
}

} // namespace kills
