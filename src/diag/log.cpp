/*
 * Implements the process-wide log. Every write path ends in WriteLine, which works under the one
 * mutex. It either appends a timestamped line to the file or, while no file is open and holding is
 * on, keeps the line in a bounded list. Open creates the file, writes "log created" and then
 * writes the held lines after it. Close and ReleaseHeldLines drop whatever is held. Times are
 * milliseconds since Open, from the tick count or a test clock.
 */
#include "diag/log.h"

#include <vector>

#include "misc/string_conversion.h"
#include "platforms/os/clock.h"

namespace qz::diag {

namespace {
// Enough for every line of a start-up that failed early; the rest is counted.
constexpr size_t kMaxHeldLines = 1000;
} // namespace

CLog& CLog::Instance()
{
    static CLog log;
    return log;
}

CLog::~CLog()
{
    Close();
}

bool CLog::Open(const std::string& path)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Reopening closes the earlier file first. The start tick is reset even when the new open
        // then fails, leaving the log closed.
        if (m_File) std::fclose(m_File);
        m_File = std::fopen(path.c_str(), "w");
        m_StartTick = m_Clock ? m_Clock() : os::TickCount();
        if (!m_File) return false;
        m_Unflushed = false;
    }
    // The lock is released first: Write reaches WriteLine, which takes the same non-recursive
    // mutex.
    Write("log", LogInfo, "log created");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Held lines land right after "log created", all stamped zero.
        WriteHeldLinesLocked();
    }
    return true;
}

bool CLog::Open(const std::u16string& path)
{
    const std::string narrow = misc::WideToUtf8(path);
    // An empty UTF-8 result closes the log instead of trying to open an empty path.
    if (narrow.empty()) {
        Close();
        return false;
    }
    return Open(narrow);
}

bool CLog::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_File != nullptr;
}

void CLog::SetClockForTest(uint32_t (*clock)())
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Clock = clock;
}

void CLog::Close()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_File) std::fclose(m_File);
    m_File = nullptr;
    m_Unflushed = false;
    // Holding stops too, so later lines are dropped until HoldLinesUntilOpen is called again.
    m_Holding = false;
    m_Held.clear();
    m_HeldDropped = 0;
}

void CLog::HoldLinesUntilOpen()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Has no effect while a file is open, since lines then go straight to it.
    if (!m_File) m_Holding = true;
}

std::vector<CLog::HeldLine> CLog::ReleaseHeldLines()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<HeldLine> lines;
    lines.swap(m_Held);
    // The dropped count becomes one warning at the end of the returned list, for example 1,000
    // kept lines plus "25 more lines were not kept".
    if (m_HeldDropped > 0)
        lines.push_back({"log", LogWarning, std::to_string(m_HeldDropped) + " more lines were not kept"});
    m_Holding = false;
    m_HeldDropped = 0;
    return lines;
}

void CLog::WriteHeldLinesLocked()
{
    // Called only with the lock held, from Open once the file exists.
    if (!m_File || !m_Holding) return;
    for (const HeldLine& line : m_Held)
        std::fprintf(m_File, "[00:00:00:000][%s][%i]: %s\n", line.channel.c_str(), line.level, line.text.c_str());
    if (m_HeldDropped > 0)
        std::fprintf(m_File, "[00:00:00:000][log][2]: %zu more lines before the log opened were not kept\n", m_HeldDropped);
    m_Holding = false;
    m_Held.clear();
    m_HeldDropped = 0;
    std::fflush(m_File);
}

void CLog::Write(const char* channel, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(channel, level, format, args);
    va_end(args);
}

void CLog::WriteV(const char* channel, int level, const char* format, va_list args)
{
    if (!format) return;
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    // The first pass uses a copy of the arguments so the originals stay usable for a second pass.
    // The value n is the full length the text needs.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    // n equal to 1024 does not fit with its terminator. A 1,500-character line allocates 1,501
    // bytes and formats again.
    if (static_cast<size_t>(n) < sizeof small) {
        WriteLine(channel, level, small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    WriteLine(channel, level, big.data(), static_cast<size_t>(n));
}

void CLog::WriteWArgs(const char* channel, int level, const char16_t* format, std::span<const misc::FormatArg> args)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Nothing would be written or held, so formatting is skipped. The lock is not held while
        // formatting.
        if (!m_File && !m_Holding) return;
    }
    if (!format) format = u"";
    // The formatter cuts at its capacity: grow until the text fits (a sane line is far shorter).
    std::u16string text(1024, u'\0');
    size_t n = 0;
    for (;;) {
        n = misc::StringFormatWArgs(text.data(), text.size(), format, args);
        // Stops once a spare slot shows the text was not cut, or at 1 Mi characters. Sizes go
        // 1024, 4096, 16384 and so on up to 1048576, where the text is kept cut.
        if (n + 1 < text.size() || text.size() >= (1u << 20)) break;
        text.assign(text.size() * 4, u'\0');
    }
    text.resize(n);
    std::string narrow = misc::WideToUtf8(text);
    // A failed conversion logs this note instead of an empty line.
    if (narrow.empty() && !text.empty()) narrow = "(text is not valid UTF-16)";
    WriteLine(channel, level, narrow.data(), narrow.size());
}

void CLog::WriteLine(const char* channel, int level, const char* text, size_t length)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_File) {
        if (m_Holding) {
            // Past the bound only the dropped count grows.
            if (m_Held.size() < kMaxHeldLines)
                m_Held.push_back({channel ? channel : "", level, std::string(text, length)});
            else
                ++m_HeldDropped;
        }
        return;
    }
    // The unsigned difference survives a tick-count wrap. 3,723,004 ms prints as 01:02:03:004.
    const uint32_t t = (m_Clock ? m_Clock() : os::TickCount()) - m_StartTick;
    std::fprintf(m_File, "[%02i:%02i:%02i:%03i][%s][%i]: ", static_cast<int>(t / 3600000),
                 static_cast<int>(t / 60000 % 60), static_cast<int>(t / 1000 % 60), static_cast<int>(t % 1000),
                 channel ? channel : "", level);
    std::fwrite(text, 1, length, m_File);
    std::fputc('\n', m_File);
    // Warnings and errors reach the disk now; lower levels wait for FlushIfWritten.
    if (level >= LogWarning) {
        std::fflush(m_File);
        m_Unflushed = false;
    } else {
        m_Unflushed = true;
    }
}

void CLog::Flush()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_File) std::fflush(m_File);
    m_Unflushed = false;
}

void CLog::FlushIfWritten()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Nothing to do when no line was written since the last flush.
    if (!m_Unflushed) return;
    if (m_File) std::fflush(m_File);
    m_Unflushed = false;
}

} // namespace qz::diag
