#pragma once
#include <cstdint>

namespace qz::os {

// Milliseconds of a steady clock since an arbitrary start; wraps like the tick count it replaces.
uint32_t TickCount();

} // namespace qz::os
