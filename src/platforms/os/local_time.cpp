/*
 * Converts seconds since 1970 into the caller's tm as local or UTC time, through the reentrant
 * localtime_r and gmtime_r.
 */
#include "platforms/os/local_time.h"

#include <time.h>

namespace qz::os {

bool ToLocalTime(int64_t seconds, std::tm& out)
{
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

bool ToUniversalTime(int64_t seconds, std::tm& out)
{
    const time_t t = static_cast<time_t>(seconds);
    return gmtime_r(&t, &out) != nullptr;
}

} // namespace qz::os
