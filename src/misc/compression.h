#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qz::misc {

// CRC-32 (reflected polynomial 0xEDB88320) starting from 0, without the final inversion, as the
// saves' checksum files hold it: "abc" gives 0xCA6598D0.
uint32_t CalcBufferCRC(const void* data, size_t length);
// Checksum of a whole file; 0xFFFFFFFF (-1) when it cannot be mapped (missing or empty).
uint32_t CalcFileCRC(const std::u16string& path);

// Whole-file gzip (level 6). Both write the destination through "<name>.tmp", check every call
// and leave no partial output: false, with one log line, on any failure.
bool Compress(const std::u16string& source, const std::u16string& destination);
// Data that is not gzip is copied unchanged, as zlib reads it transparently.
bool Uncompress(const std::u16string& source, const std::u16string& destination);

} // namespace qz::misc
