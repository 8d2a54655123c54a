#pragma once
#include <cstdint>

namespace qz::misc {

// Whole numbers as the data files write them, read the way strtoll reads them: leading white
// space, an optional sign, then digits in `base` (10; 0 also takes C's 0x hexadecimal and 0 octal
// prefixes). Text that does not start with a number, and a null text, read 0. When `end` is given
// it is set past the number, or to `text` when there is none. A number beyond the 64-bit range
// first saturates there; the names say what then becomes of a value beyond the 32-bit range.

// The low 32 bits of the value, two's complement: "-1" and "4294967295" both give 0xFFFFFFFF, so a
// packed colour may be written either way, and "4294967296" gives 0. A caller that stores the
// result in a narrower field wraps it further, as a cast of the whole value would.
int32_t ParseIntWrapping(const char* text, const char** end = nullptr, int base = 10);

// The value clamped to [INT32_MIN, INT32_MAX]: "4294967295" gives 2147483647.
int32_t ParseIntClamped(const char* text, const char** end = nullptr, int base = 10);

// A number read as the C library's atof reads it in the C locale, whatever the user's locale:
// leading white space, an optional sign, decimal or 0x hexadecimal digits with an optional
// exponent, "inf" or "nan". Text that does not start with a number, and a null text, read 0.
double ParseDoubleC(const char* text);

} // namespace qz::misc
