#pragma once
#include <cstdint>

namespace qz::os {

// Best effort: asks the scheduler to favour the calling thread (the frame limiter's) by raising
// its nice level. False when the system refused, which ordinary users usually get; the thread
// then runs at normal priority.
bool RaiseCurrentThreadPriority();

// Whether the program's timing needs every thread on one processor. Windows' performance counter
// could disagree between processors, so the game kept to one there; Linux's monotonic clock is the
// same on every processor, and one processor would only starve a software or threaded GL driver and
// put every copy of the game on processor 0.
constexpr bool kTimingNeedsOneProcessor = false;

// The processors the process may run on, as a bit mask of the first 64.
bool GetProcessAffinity(uint64_t& mask);
// Restricts every thread of the process (and threads started later) to the processors in the mask.
bool SetProcessAffinity(uint64_t mask);

} // namespace qz::os
