/*
 * Reads whole numbers through strtoll and narrows them to 32 bits, either by keeping the low bits
 * or by clamping. Reads floating numbers with std::from_chars, which ignores the locale. Around
 * that call it adds the white space, sign and 0x handling that from_chars lacks, and atof's
 * results on overflow.
 */
#include "misc/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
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
    // On overflow strtoll saturates at the 64-bit limits; with no number it stops at text.
    const long long value = std::strtoll(text, &stop, base);
    if (end)
        *end = stop;
    return value;
}

} // namespace

int32_t ParseIntWrapping(const char* text, const char** end, int base)
{
    // Going through the unsigned types keeps the low 32 bits: 4294967296 gives 0, 4294967295 gives
    // -1.
    return int32_t(uint32_t(uint64_t(Read(text, end, base))));
}

int32_t ParseIntClamped(const char* text, const char** end, int base)
{
    return int32_t(std::clamp<long long>(Read(text, end, base), INT32_MIN, INT32_MAX));
}

double ParseDoubleC(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    // from_chars accepts no '+', so the sign is taken here and applied at the end.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text == '+' || *text == '-')
        return 0; // one sign only
    const char* end = text + std::strlen(text);
    double value = 0;
    std::from_chars_result r{};
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // The hex format of from_chars reads no 0x prefix, so the digits start after it.
        r = std::from_chars(text + 2, end, value, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument)
            value = 0; // "0x" alone reads its 0
    } else {
        r = std::from_chars(text, end, value, std::chars_format::general);
    }
    // Out of range: from_chars leaves the value alone; atof gives the infinity or the zero.
    if (r.ec == std::errc::result_out_of_range) {
        const char* e = text;
        while (e < end && *e != 'e' && *e != 'E' && *e != 'p' && *e != 'P') ++e;
        // "1e-400" finds 'e' followed by '-', an underflow, and gives 0; "1e400" gives HUGE_VAL.
        value = (e < end && e[1] == '-') ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

} // namespace qz::misc
