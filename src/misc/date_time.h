#pragma once
#include <cstdint>
#include <string>

#include "platforms/os/guid.h"

namespace qz::misc {

// Milliseconds of a steady clock (stands in for the system tick count; wraps at 2^32).
uint32_t GetTickCountMs();
// Seconds since 1970.
void GetTimeNow(int64_t& out);

// Local time as "YYYY.MM.DD.hh.mm.ss"; false (text emptied) for a null or unrepresentable time.
bool FormatDateTime(const int64_t* time, std::string& out);
// Reads that text back (local time); false, with one log line, when it is not in that form or
// names no real date.
bool ParseDateTime(int64_t& out, const char* text);
// The date (UTC) in the user's short date form, at most 63 characters.
bool FormatShortDate(const int32_t* time, std::string& out);

// A new GUID as lower-case hexadecimal text without separators, every field zero-padded to its
// width: the 32-bit field, the two 16-bit fields, then the eight bytes (32 characters). The buffer
// belongs to the calling thread and is overwritten by its next call.
const char* CreateGUIDString();
// The same text for a given GUID.
std::string FormatGUIDString(const os::Guid& guid);

} // namespace qz::misc
