#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "misc/string_format.h"

namespace qz::diag {

enum LogLevel { LogTrace = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

// One plain-text log file per run. Every line is "[hh:mm:ss:mmm][channel][level]: message".
// Lines are written whole under one lock, so threads never interleave; warnings and errors reach
// the disk at once, other lines with the frame's FlushIfWritten, so a hang or a kill loses at most
// the frame it happened in.
// Foreign text (paths, script messages) must be passed as an argument of "%s", never as a format.
class CLog {
public:
    static CLog& Instance();

    // Opens (truncates) the file at a UTF-8 path and writes "log created". Failure turns logging off.
    bool Open(const std::string& path);
    bool Open(const std::u16string& path);
    bool IsOpen() const;

    void Write(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void WriteV(const char* channel, int level, const char* format, va_list args);
    // Wide twin: the framework's wide formatter (typed arguments: wide text, integers, doubles)
    // fills a buffer, which is written as UTF-8 like every other line.
    template <class... Args>
    void WriteW(const char* channel, int level, const char16_t* format, const Args&... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            WriteWArgs(channel, level, format, {});
        } else {
            const misc::FormatArg list[] = {misc::FormatArg(args)...};
            WriteWArgs(channel, level, format, list);
        }
    }
    void WriteWArgs(const char* channel, int level, const char16_t* format, std::span<const misc::FormatArg> args);
    void Flush();
    // Flushes when a line was written since the last flush; the application calls it every frame.
    void FlushIfWritten();

    // Lines written before the file is open are kept (up to a bound) from now on and written,
    // stamped 00:00:00:000, right after "log created" when it opens: the string table and game.xml
    // are read before the log can open.
    void HoldLinesUntilOpen();
    struct HeldLine {
        std::string channel;
        int level = 0;
        std::string text;
    };
    // Stops holding and hands back what was held (the log could not open: the caller tells the
    // user what matters another way).
    std::vector<HeldLine> ReleaseHeldLines();

    // For tests: a clock other than the tick count, and closing the file.
    void SetClockForTest(uint32_t (*clock)());
    void Close();

private:
    CLog() = default;
    ~CLog();
    void WriteLine(const char* channel, int level, const char* text, size_t length);

    void WriteHeldLinesLocked();

    std::FILE* m_File = nullptr;
    bool m_Unflushed = false;
    bool m_Holding = false;
    std::vector<HeldLine> m_Held;
    size_t m_HeldDropped = 0;
    uint32_t m_StartTick = 0;
    uint32_t (*m_Clock)() = nullptr;
    mutable std::mutex m_Lock;
};

} // namespace qz::diag
