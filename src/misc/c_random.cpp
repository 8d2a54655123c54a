#include "misc/c_random.h"

#include <cstdint>

namespace qz::misc {

namespace {
// Scripts and the game draw on the main thread only; the C library's state starts at 1.
uint32_t g_State = 1;
} // namespace

int CRandom()
{
    g_State = g_State * 214013u + 2531011u;
    return int((g_State >> 16) & 0x7FFF);
}

void CSeedRandom(unsigned seed)
{
    g_State = seed;
}

} // namespace qz::misc
