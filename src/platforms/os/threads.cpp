#include "platforms/os/threads.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qz::os {

bool RaiseCurrentThreadPriority()
{
    // Not a real-time class: a thread that only sleeps and signals needs no more than a better
    // nice level, and a real-time thread could starve the main thread on a pinned processor.
    const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, -15) == 0;
}

bool GetProcessAffinity(uint64_t& mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t(1) << cpu;
    return true;
}

bool SetProcessAffinity(uint64_t mask)
{
    if (mask == 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t(1) << cpu)) CPU_SET(cpu, &set);
    // On Linux affinity belongs to each thread: apply it to the caller (whose children inherit
    // it) and to every other thread already running.
    if (sched_setaffinity(0, sizeof set, &set) != 0) return false;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (struct dirent* e = readdir(dir)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
            sched_setaffinity(tid, sizeof set, &set);
        }
        closedir(dir);
    }
    return true;
}

} // namespace qz::os
