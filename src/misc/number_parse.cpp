#include "misc/number_parse.h"

#include <algorithm>
#include <cstdlib>

namespace qz::misc {

namespace {

long long Read(const char* text, const char** end, int base)
{
    if (!text) {
        if (end)
            *end = text;
        return 0;
    }
    char* stop = nullptr;
    const long long value = std::strtoll(text, &stop, base);
    if (end)
        *end = stop;
    return value;
}

} // namespace

int32_t ParseIntWrapping(const char* text, const char** end, int base)
{
    return int32_t(uint32_t(uint64_t(Read(text, end, base))));
}

int32_t ParseIntClamped(const char* text, const char** end, int base)
{
    return int32_t(std::clamp<long long>(Read(text, end, base), INT32_MIN, INT32_MAX));
}

} // namespace qz::misc
