#include "platforms/os/signals.h"

#include <signal.h>

#include <atomic>

namespace qz::os {

namespace {

std::atomic<bool> g_TerminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnTerminationSignal(int)
{
    g_TerminationRequested.store(true);
}

} // namespace

void CatchTerminationRequests()
{
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait returns early and looks at the request.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested()
{
    return g_TerminationRequested.load();
}

void IgnoreFileSizeLimitSignal()
{
    signal(SIGXFSZ, SIG_IGN);
}

} // namespace qz::os
