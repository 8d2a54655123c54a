/*
 * Assertion reporting. Backtrace prints the captured stack through the debug output. Assert
 * formats the narrow message into a fixed buffer and logs it. AssertWArgs does the same for wide
 * text after a back-trace. It then shows a message box unless boxes are suppressed. Neither report
 * stops the program.
 */
#include "diag/assert.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "diag/log.h"
#include "diag/message.h"
#include "misc/string_conversion.h"
#include "platforms/os/backtrace.h"
#include "platforms/os/message_box.h"

namespace qz::diag {

namespace {
// Counts the terminator, so both reports keep at most 99 characters of the expression.
constexpr size_t kExpressionCapacity = 100;
}

void Backtrace()
{
    // 101 frames are asked for; the capture's own frame is dropped just below.
    std::vector<os::StackFrame> frames = os::CaptureBacktrace(101);
    if (!frames.empty()) frames.erase(frames.begin()); // the capture itself
    const int count = static_cast<int>(frames.size());
    char line[256];
    // The count excludes the two frames the loop skips, so it matches the number of lines that
    // follow.
    std::snprintf(line, sizeof line, "Backtrace() returned %d addresses:\n", count - 2);
    os::DebugOutput(line);
    // The first two are this function and the assertion that called it.
    for (int i = 2; i < count; ++i) {
        const os::StackFrame& frame = frames[static_cast<size_t>(i)];
        // Numbers run down to 0: with 5 frames, indices 2, 3 and 4 print as 2, 1 and 0. Only the
        // address's low 32 bits are shown.
        std::snprintf(line, sizeof line, "%d %s - 0x%0X\n", count - i - 1, frame.symbol.c_str(),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame.address) & 0xFFFFFFFFu));
        os::DebugOutput(line);
    }
}

void Assert(const char* format, const char* file, int line, ...)
{
    // Zero-filled, so a null format logs an empty expression.
    char text[kExpressionCapacity] = {};
    if (format) {
        va_list args;
        va_start(args, line);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    CLog& log = CLog::Instance();
    log.Write("assert", LogError, "assertion failed \"%s\", file \"%s\" line %i", text, file ? file : "", line);
    log.Flush();
}

void AssertWArgs(const char16_t* format, const char16_t* file, int line, std::span<const misc::FormatArg> args)
{
    char16_t text[kExpressionCapacity] = {};
    if (format) misc::StringFormatWArgs(text, kExpressionCapacity, format, args);
    // The stack is written before the log line and the box.
    Backtrace();
    const std::string expression = misc::WideToUtf8(text);
    const std::string where = file ? misc::WideToUtf8(file) : std::string();
    CLog& log = CLog::Instance();
    log.Write("assert", LogError, "assertion failed \"%s\", file \"%s\" line %i", expression.c_str(), where.c_str(),
              line);
    log.Flush();
    // Suppression skips only the box; the log line is already flushed.
    if (message::IsSupressed()) return;
    const std::string box =
        "Expression: " + expression + "\nFile: " + where + "\nLine: " + std::to_string(line);
    os::ShowMessageBox("Assertion failed!", box.c_str());
}

} // namespace qz::diag
