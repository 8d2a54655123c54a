/*
 * Thin wrappers over std::this_thread and std::thread; StartThread turns a missing function or a
 * std::system_error into false with one log line.
 */
#include "misc/threading.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "diag/log.h"

namespace qz::misc {

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool StartThread(ThreadFunction function, void* argument)
{
    if (!function) {
        diag::CLog::Instance().Write("core", diag::LogError, "StartThread: no thread function");
        return false;
    }
    try {
        // Detached, so nothing joins the thread; argument must outlive its use there.
        std::thread(function, argument).detach();
    } catch (const std::system_error& e) {
        diag::CLog::Instance().Write("core", diag::LogError, "StartThread: %s", e.what());
        return false;
    }
    return true;
}

} // namespace qz::misc
