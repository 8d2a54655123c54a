#pragma once
#include <cstddef>
#include <string>

namespace qz::os {

enum class CharsetResult { Ok, Unavailable, Invalid };

// Converts a whole text between two character sets named as iconv knows them ("UTF-16LE",
// "CP1251", ...). On Invalid, failedAt is the byte offset of the first input byte not converted.
CharsetResult ConvertCharset(const char* to, const char* from, const char* input, size_t inBytes,
                             std::string& output, size_t& failedAt);

} // namespace qz::os
