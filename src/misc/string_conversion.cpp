/*
 * Converts text between UTF-8, UTF-16 and numbered Windows code pages. Helpers decode or encode
 * one code point at a time. Each converter loops decode then encode, and at the first invalid unit
 * it logs one line and gives an empty result. Other code pages go through os::ConvertCharset, with
 * UTF-16LE bytes on the wide side. The ring converters reuse static buffers in turn, through
 * bounded variants that cut long text on a character boundary.
 */
#include "misc/string_conversion.h"

#include <cstdint>
#include <cstdio>

#include "diag/log.h"
#include "platforms/os/charset.h"

namespace qz::misc {
namespace {

const char* const kChannel = "misc";

// Decodes one UTF-8 sequence at text[i]; rejects overlong forms, surrogates and values past
// U+10FFFF. Returns the byte count, 0 when invalid.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    // Casting to uint8_t keeps the range tests below independent of whether char is signed.
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t n;
    char32_t min;
    // 110xxxxx, 1110xxxx and 11110xxx lead 2-, 3- and 4-byte forms, keeping only their payload
    // bits; a stray continuation byte, or 0xF8 and above, is rejected. For example, 0xE2 gives n =
    // 3 and cp = 0x2.
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Callers keep i below the size, so this subtraction cannot wrap; a sequence cut off by the
    // end of the text is rejected.
    if (text.size() - i < n)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Decodes one UTF-16 character at text[i]; an unpaired surrogate is invalid (returns 0).
size_t DecodeUtf16(std::u16string_view text, size_t i, char32_t& cp)
{
    const char16_t u = text[i];
    if (u < 0xD800 || u > 0xDFFF) {
        cp = u;
        return 1;
    }
    // A low surrogate that comes first, or a high surrogate in the last unit, has no partner.
    if (u > 0xDBFF || i + 1 >= text.size())
        return 0;
    const char16_t v = text[i + 1];
    if (v < 0xDC00 || v > 0xDFFF)
        return 0;
    // D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, and adding 0x10000 gives U+1F600.
    cp = 0x10000 + ((char32_t(u - 0xD800) << 10) | char32_t(v - 0xDC00));
    return 2;
}

// out must hold two units. cp comes from DecodeUtf8, so it is never a surrogate and never above
// U+10FFFF. U+1F600 minus 0x10000 is 0xF600, which gives D83D DE00.
size_t EncodeUtf16(char32_t cp, char16_t* out)
{
    if (cp < 0x10000) {
        out[0] = char16_t(cp);
        return 1;
    }
    cp -= 0x10000;
    out[0] = char16_t(0xD800 + (cp >> 10));
    out[1] = char16_t(0xDC00 + (cp & 0x3FF));
    return 2;
}

// out must hold four bytes; U+20AC gives E2 82 AC.
size_t EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// Converts into out[0..limit) and terminates it; stops before a character that would not fit.
// Returns false (out empty) for invalid input.
bool Utf8ToWideBounded(std::string_view text, char16_t* out, size_t limit, const char* caller)
{
    // limit counts units without the terminator, so out needs limit + 1 elements.
    size_t o = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            out[0] = 0;
            diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: invalid UTF-8 at byte %zu", caller, i);
            return false;
        }
        char16_t units[2];
        const size_t m = EncodeUtf16(cp, units);
        // A pair that would not fit is dropped whole, never split; cutting the text still returns
        // true.
        if (o + m > limit)
            break;
        for (size_t k = 0; k < m; ++k)
            out[o++] = units[k];
        i += n;
    }
    out[o] = 0;
    return true;
}

// Mirror of Utf8ToWideBounded: limit counts bytes without the terminator, and no character is
// split at the cut.
bool WideToUtf8Bounded(std::u16string_view text, char* out, size_t limit, const char* caller)
{
    size_t o = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf16(text, i, cp);
        if (n == 0) {
            out[0] = 0;
            diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: unpaired UTF-16 surrogate at unit %zu", caller, i);
            return false;
        }
        char bytes[4];
        const size_t m = EncodeUtf8(cp, bytes);
        if (o + m > limit)
            break;
        for (size_t k = 0; k < m; ++k)
            out[o++] = bytes[k];
        i += n;
    }
    out[o] = 0;
    return true;
}

// Code page 0 stands for the ANSI code page, which is UTF-8 here, as 65001 is.
bool IsUtf8CodePage(unsigned codePage) { return codePage == 0 || codePage == 65001; }

// 20127 maps to ASCII, 28591 to 28599 map to ISO-8859-1 to ISO-8859-9, and any other number maps
// to CP followed by the number, e.g. CP1251.
std::string IconvName(unsigned codePage)
{
    char name[32];
    if (codePage == 20127)
        return "ASCII";
    if (codePage >= 28591 && codePage <= 28599)
        std::snprintf(name, sizeof(name), "ISO-8859-%u", codePage - 28590);
    else
        std::snprintf(name, sizeof(name), "CP%u", codePage);
    return name;
}

// Runs one whole conversion through iconv; false when the code page is unknown or the input is
// not valid in it.
bool IconvConvert(const char* to, const char* from, const char* input, size_t inBytes, std::string& output,
                  const char* caller, unsigned codePage)
{
    size_t failedAt = 0;
    // failedAt is used only in the Invalid message; a result that matches no case also ends at
    // that message.
    switch (os::ConvertCharset(to, from, input, inBytes, output, failedAt)) {
    case os::CharsetResult::Ok:
        return true;
    case os::CharsetResult::Unavailable:
        diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: code page %u is not available", caller, codePage);
        return false;
    case os::CharsetResult::Invalid:
        break;
    }
    diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: text is not valid in code page %u (at byte %zu)",
                                 caller, codePage, failedAt);
    return false;
}

} // namespace

std::u16string Utf8ToWide(std::string_view text)
{
    std::u16string result;
    // Each UTF-8 byte yields at most one UTF-16 unit, so the input size is an upper bound.
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "Utf8ToWide: invalid UTF-8 at byte %zu", i);
            return {};
        }
        char16_t units[2];
        result.append(units, EncodeUtf16(cp, units));
        i += n;
    }
    return result;
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string result;
    // One unit gives at most three bytes and a pair gives four, so three bytes per unit is an
    // upper bound.
    result.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf16(text, i, cp);
        if (n == 0) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "WideToUtf8: unpaired UTF-16 surrogate at unit %zu", i);
            return {};
        }
        char bytes[4];
        result.append(bytes, EncodeUtf8(cp, bytes));
        i += n;
    }
    return result;
}

std::u16string AnsiToWide(std::string_view text) { return Utf8ToWide(text); }

std::string WideToAnsi(std::u16string_view text) { return WideToUtf8(text); }

std::u16string CodePageToWide(std::string_view text, unsigned codePage)
{
    if (IsUtf8CodePage(codePage))
        return Utf8ToWide(text);
    std::string bytes;
    // The loop below rebuilds each unit low byte first, whatever the host byte order: bytes 1A 04
    // give U+041A. An odd last byte is dropped.
    if (!IconvConvert("UTF-16LE", IconvName(codePage).c_str(), text.data(), text.size(), bytes, "CodePageToWide",
                      codePage))
        return {};
    std::u16string result(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return result;
}

std::string WideToCodePage(std::u16string_view text, unsigned codePage)
{
    if (IsUtf8CodePage(codePage))
        return WideToUtf8(text);
    std::string le(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        le[2 * i] = char(text[i] & 0xFF);
        le[2 * i + 1] = char(text[i] >> 8);
    }
    std::string result;
    if (!IconvConvert(IconvName(codePage).c_str(), "UTF-16LE", le.data(), le.size(), result, "WideToCodePage",
                      codePage))
        return {};
    return result;
}

namespace {
constexpr size_t kRingBuffers = 8;
constexpr size_t kRingElements = 512;
char16_t g_WideRing[kRingBuffers][kRingElements];
char g_NarrowRing[kRingBuffers][kRingElements];
size_t g_WideRingNext = 0;
size_t g_NarrowRingNext = 0;
} // namespace

const char16_t* ToWideRing(const char* text)
{
    char16_t* out = g_WideRing[g_WideRingNext];
    // The slot advances before the null check, so a null input still uses up a slot.
    g_WideRingNext = (g_WideRingNext + 1) % kRingBuffers;
    if (!text) {
        out[0] = 0;
        return out;
    }
    // kRingElements - 1 leaves room for the terminator; on invalid UTF-8 the slot is left empty.
    Utf8ToWideBounded(text, out, kRingElements - 1, "ToWideRing");
    return out;
}

const char* ToNarrowRing(const char16_t* text)
{
    // Unlike ToWideRing, a null input gives null and takes no slot.
    if (!text)
        return nullptr;
    char* out = g_NarrowRing[g_NarrowRingNext];
    g_NarrowRingNext = (g_NarrowRingNext + 1) % kRingBuffers;
    WideToUtf8Bounded(text, out, kRingElements - 1, "ToNarrowRing");
    return out;
}

} // namespace qz::misc
