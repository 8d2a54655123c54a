#pragma once
#include "misc/string_format.h"

namespace qz::diag {

// Writes the calling thread's stack to the debug output (standard error): a count line, then one
// line per frame, numbered down so that the outermost frame is 0.
void Backtrace();

// Narrow assertion report: the expression text (formatted, at most 99 characters) is logged on
// channel "assert", level 3, with the file and line, and the log is flushed. Nothing else.
void Assert(const char* format, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));

// Wide report: as Assert, after a back-trace; unless boxes are suppressed it also shows an
// "Assertion failed!" box. The program goes on either way.
void AssertWArgs(const char16_t* format, const char16_t* file, int line, std::span<const misc::FormatArg> args);
template <class... Args>
void AssertW(const char16_t* format, const char16_t* file, int line, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        AssertWArgs(format, file, line, {});
    } else {
        const misc::FormatArg list[] = {misc::FormatArg(args)...};
        AssertWArgs(format, file, line, list);
    }
}

} // namespace qz::diag
