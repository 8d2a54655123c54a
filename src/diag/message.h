#pragma once
#include <string>

#include "misc/string_format.h"

// Messages the user must see. Each is logged on channel "message" (caption on the first line,
// the text after it), the log is flushed, and then, unless boxes are suppressed or no display
// exists, a modal box is shown. Returns 1 when a box was shown and closed, 0 otherwise.
namespace qz::diag::message {

int ShowA(const char* caption, const char* text);
int ShowA(const char* text); // caption "Message"
int ShowW(const char16_t* caption, const char16_t* text);
int ShowW(const char16_t* text);
int ShowW(const std::u16string& caption, const std::u16string& text);

// Formats into 2,048 characters (longer texts are cut), then shows. The format is the caller's
// own text: foreign text goes in as an argument.
int ShowFormat(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
int ShowFormatWArgs(const char16_t* caption, const char16_t* format, std::span<const misc::FormatArg> args);
template <class... Args>
int ShowFormatW(const char16_t* caption, const char16_t* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return ShowFormatWArgs(caption, format, {});
    } else {
        const misc::FormatArg list[] = {misc::FormatArg(args)...};
        return ShowFormatWArgs(caption, format, list);
    }
}

// On: no boxes (and no assertion dialogs); the log lines are still written. For unattended runs.
void Supress(bool on);
bool IsSupressed();

} // namespace qz::diag::message
