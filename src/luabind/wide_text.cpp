/*
 * Converts text between UTF-8 and UTF-16 for the Lua bindings. WideArgText decodes a narrow
 * argument into inline storage when it has fewer than 64 bytes, and into its own heap string
 * otherwise. ToNarrowText encodes a UTF-16 view back into UTF-8. Both turn malformed input into
 * U+FFFD instead of failing, so every call returns a result.
 */
#include "luabind/wide_text.h"

#include <cstdint>

namespace qz::luabind {

namespace {
// Decodes one UTF-8 sequence; invalid bytes become U+FFFD one at a time.
uint32_t Decode(const unsigned char* s, size_t n, size_t& used)
{
    unsigned char c = s[0];
    used = 1;
    if (c < 0x80) return c;
    // The lead byte sets how many continuation bytes follow. A lone continuation byte, C0, C1 and
    // F5 to FF start no valid sequence, so each becomes a one-byte U+FFFD.
    size_t extra = (c >= 0xC2 && c < 0xE0) ? 1 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xF0 && c < 0xF5) ? 3 : 0;
    if (extra == 0) return 0xFFFD;
    if (extra + 1 > n) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (size_t i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects three-byte overlongs, four-byte values outside 10000 to 10FFFF and encoded
    // surrogates. Here used stays 1, so only the lead byte is consumed and the next byte is
    // decoded afresh.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp < 0xE000))
        return 0xFFFD;
    used = extra + 1;
    return cp;
}

template <class Out>
void DecodeAll(const char* text, size_t length, Out& out)
{
    auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        size_t used = 1;
        uint32_t cp = Decode(s + i, length - i, used);
        // A supplementary code point splits into a surrogate pair. F0 9F 98 80 decodes to 1F600;
        // minus 10000 gives F600, which yields D83D and then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += used;
    }
}

// Writes into the inline buffer; a UTF-8 text never has more UTF-16 units than bytes.
struct InlineOut {
    char16_t* p;
    size_t n = 0;
    void push_back(char16_t c) { p[n++] = c; }
};
} // namespace

WideArgText::WideArgText(const char* text, size_t length) : m_Null(text == nullptr)
{
    if (!text) return;
    // Below 64 bytes the output, at most one unit per byte, still leaves room for the terminator
    // written after it.
    if (length < kInline) {
        InlineOut out{m_Inline};
        DecodeAll(text, length, out);
        m_Inline[out.n] = 0;
    } else {
        m_Heap.reserve(length);
        DecodeAll(text, length, m_Heap);
    }
}

std::string ToNarrowText(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate joins the low one that follows it. Any other surrogate, whether
        // unpaired, reversed or cut off at the end, becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        // Example: U+00E9 is below 800, so it becomes the two bytes C3 A9.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace qz::luabind
