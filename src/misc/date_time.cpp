/*
 * Time helpers and text forms of times and GUIDs. FormatDateTime writes a local time in a fixed
 * dotted form and ParseDateTime reads that form back through mktime. FormatShortDate renders a UTC
 * date with the user's locale. CreateGUIDString formats a fresh system GUID with FormatGUIDString
 * into a per-thread buffer.
 */
#include "misc/date_time.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "diag/log.h"
#include "platforms/os/clock.h"
#include "platforms/os/local_time.h"

namespace qz::misc {

namespace {
const char* const kChannel = "misc";
}

uint32_t GetTickCountMs()
{
    return os::TickCount();
}

void GetTimeNow(int64_t& out)
{
    out = static_cast<int64_t>(std::time(nullptr));
}

bool FormatDateTime(const int64_t* time, std::string& out)
{
    out.clear();
    std::tm tm{};
    // A null pointer and a time the platform cannot convert both end here, leaving `out` empty.
    if (!time || !os::ToLocalTime(*time, tm)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "FormatDateTime: no valid time given");
        return false;
    }
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted back to calendar numbers.
    std::snprintf(buffer, sizeof buffer, "%04d.%02d.%02d.%02d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out = buffer;
    return true;
}

bool ParseDateTime(int64_t& out, const char* text)
{
    int year, month, day, hour, minute, second, used = 0;
    // %n stores how many characters were consumed but is not counted in sscanf's result, so 6
    // means every field was read, and text[used] != 0 rejects anything trailing. Second 60 is
    // allowed for a leap second.
    if (!text ||
        std::sscanf(text, "%d.%d.%d.%d.%d.%d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        text[used] != 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60 || year < 1900 || year > 9999) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "ParseDateTime: not a date: \"%s\"", text ? text : "");
        return false;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Let the library decide whether summer time applied, so that a text made by FormatDateTime
    // in summer reads back to the same instant.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "ParseDateTime: no such time: \"%s\"", text);
        return false;
    }
    out = static_cast<int64_t>(t);
    return true;
}

bool FormatShortDate(const int32_t* time, std::string& out)
{
    out.clear();
    std::tm tm{};
    if (!time || !os::ToUniversalTime(*time, tm)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "FormatShortDate: no valid time given");
        return false;
    }
    std::ostringstream text;
    try {
        // std::locale("") throws when the environment names a locale the system lacks; the classic
        // "C" locale then formats %x as MM/DD/YY.
        text.imbue(std::locale(""));
    } catch (const std::exception&) {
        text.imbue(std::locale::classic());
    }
    text << std::put_time(&tm, "%x");
    out = text.str();
    if (out.size() > 63) out.resize(63);
    // An empty result counts as failure.
    return !out.empty();
}

std::string FormatGUIDString(const os::Guid& guid)
{
    char buffer[40];
    // Every field at its full width: without the leading zeros two GUIDs could print alike, and a
    // GUID names a profile's save files.
    int n = std::snprintf(buffer, sizeof buffer, "%08x%04x%04x", unsigned(guid.data1), unsigned(guid.data2),
                          unsigned(guid.data3));
    // n accumulates each write's length, so every byte lands after the previous one; 8+4+4+16 = 32
    // characters plus the zero fit in 40.
    for (uint8_t b : guid.data4) n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%02x", b);
    return buffer;
}

const char* CreateGUIDString()
{
    // thread_local keeps threads from overwriting each other's text; the memcpy below copies the
    // terminator too (size + 1).
    thread_local char buffer[40];
    os::Guid guid;
    if (!os::NewGuid(guid)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "CreateGUIDString: no random data from the system");
        // Failure yields an empty string rather than null, so callers can always read the result.
        buffer[0] = 0;
        return buffer;
    }
    std::string text = FormatGUIDString(guid);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

} // namespace qz::misc
