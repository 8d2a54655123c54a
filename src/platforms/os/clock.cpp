/*
 * Truncates the steady clock's milliseconds to 32 bits, so values wrap about every 49.7 days.
 */
#include "platforms/os/clock.h"

#include <chrono>

namespace qz::os {

uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace qz::os
