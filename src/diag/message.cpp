/*
 * User-facing messages. Every entry point turns its text into UTF-8 and ends in ShowA, which logs
 * the caption and text, flushes and then shows a box unless suppression is on. The formatting
 * entry points first cut the text to the shared capacity. The suppression flag is atomic, so any
 * thread may set or read it.
 */
#include "diag/message.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "platforms/os/message_box.h"

namespace qz::diag::message {

namespace {

std::atomic<bool> g_Supressed{false};
constexpr size_t kTextCapacity = 2048;

// Cuts a UTF-8 text to at most `bytes` without splitting a character.
void CutUtf8(std::string& text, size_t bytes)
{
    if (text.size() <= bytes) return;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

std::string Narrow(const char16_t* text)
{
    return text ? misc::WideToUtf8(text) : std::string();
}

} // namespace

int ShowA(const char* caption, const char* text)
{
    // Null arguments become empty strings, so the log and the box always get valid text.
    if (!caption) caption = "";
    if (!text) text = "";
    CLog& log = CLog::Instance();
    log.Write("message", LogInfo, "caption: %s\nmessage: %s", caption, text);
    log.Flush();
    // Suppressed messages return 0, as when no box was shown.
    if (g_Supressed.load()) return 0;
    return os::ShowMessageBox(caption, text);
}

int ShowA(const char* text)
{
    return ShowA("Message", text);
}

int ShowW(const char16_t* caption, const char16_t* text)
{
    const std::string c = Narrow(caption), t = Narrow(text);
    return ShowA(c.c_str(), t.c_str());
}

int ShowW(const char16_t* text)
{
    return ShowW(u"Message", text);
}

int ShowW(const std::u16string& caption, const std::u16string& text)
{
    return ShowW(caption.c_str(), text.c_str());
}

int ShowFormat(const char* caption, const char* format, ...)
{
    if (!format) return ShowA(caption, "");
    // Formatted into up to 8,191 bytes, then cut on a character boundary to 2,047.
    char buffer[kTextCapacity * 4];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A formatting error shows an empty text.
    std::string text = n < 0 ? std::string() : std::string(buffer);
    CutUtf8(text, kTextCapacity - 1);
    return ShowA(caption, text.c_str());
}

int ShowFormatWArgs(const char16_t* caption, const char16_t* format, std::span<const misc::FormatArg> args)
{
    char16_t buffer[kTextCapacity];
    // A null format shows an empty text.
    buffer[0] = 0;
    if (format) misc::StringFormatWArgs(buffer, kTextCapacity, format, args);
    return ShowW(caption, buffer);
}

void Supress(bool on)
{
    g_Supressed.store(on);
}

bool IsSupressed()
{
    return g_Supressed.load();
}

} // namespace qz::diag::message
