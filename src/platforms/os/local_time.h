#pragma once
#include <cstdint>
#include <ctime>

namespace qz::os {

// Thread-safe conversions of seconds since 1970.
bool ToLocalTime(int64_t seconds, std::tm& out);
bool ToUniversalTime(int64_t seconds, std::tm& out);

} // namespace qz::os
