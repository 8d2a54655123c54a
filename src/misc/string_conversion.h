#pragma once
#include <string>
#include <string_view>

// Conversions between narrow text (UTF-8, which is also the "ANSI" code page here) and wide
// UTF-16 text. Input that cannot be converted gives an empty result and one line on the "misc"
// log channel; nothing throws or aborts.
namespace qz::misc {

std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

// Other code pages by their Windows number (1251, 1252, 932, ...); 0 (the ANSI code page) and
// 65001 are UTF-8.
std::u16string CodePageToWide(std::string_view text, unsigned codePage);
std::string WideToCodePage(std::u16string_view text, unsigned codePage);

// Ring converters for short-lived arguments: eight static buffers of 512 elements used in turn, so
// a result stays valid for the next seven calls. Longer texts are cut at 511 elements on a
// character boundary. Main thread only.
const char16_t* ToWideRing(const char* text);
const char* ToNarrowRing(const char16_t* text); // null for null

} // namespace qz::misc
