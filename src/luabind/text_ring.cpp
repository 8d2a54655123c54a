/*
 * Converts text between UTF-8 and UTF-16 in static ring buffers. ToWideRing decodes with Decode
 * and splits code points above U+FFFF into surrogate pairs; ToNarrowRing joins pairs and encodes
 * UTF-8. Each call takes the next of eight buffers of its direction through a global counter
 * masked by 7.
 */
#include "luabind/text_ring.h"

#include <cstdint>

namespace qz::luabind {

namespace {
// Counts the terminating zero, so at most 511 units of text fit.
constexpr size_t kSize = 512;
char16_t g_Wide[8][kSize];
char g_Narrow[8][kSize];
unsigned g_WideNext = 0;
unsigned g_NarrowNext = 0;

// Decodes one UTF-8 sequence; invalid bytes become U+FFFD one at a time.
uint32_t Decode(const unsigned char* s, size_t n, size_t& used)
{
    unsigned char c = s[0];
    used = 1;
    if (c < 0x80) return c;
    size_t extra = (c >= 0xC2 && c < 0xE0) ? 1 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xF0 && c < 0xF5) ? 3 : 0;
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF start no valid sequence.
    if (extra == 0) return 0xFFFD;
    if (extra + 1 > n) return 0xFFFD;
    // Keeps the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
    uint32_t cp = c & (0x3F >> extra);
    for (size_t i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, values past U+10FFFF and surrogates. Two-byte
    // overlongs were already refused by the 0xC2 lower bound.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp < 0xE000))
        return 0xFFFD;
    // Only reached on success; on failure used stays 1, so the next byte is tried as a new lead.
    used = extra + 1;
    return cp;
}
} // namespace

const char16_t* ToWideRing(const char* text, size_t length)
{
    if (!text) return nullptr;
    char16_t* out = g_Wide[g_WideNext++ & 7];
    size_t o = 0;
    auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        size_t used = 1;
        uint32_t cp = Decode(s + i, length - i, used);
        size_t need = cp >= 0x10000 ? 2 : 1;
        // A pair is written whole or not at all.
        if (o + need > kSize - 1) break;
        if (need == 2) {
            cp -= 0x10000;
            // Example: U+1F600 becomes 0xF600 after the subtraction, giving 0xD83D then 0xDE00.
            out[o++] = char16_t(0xD800 + (cp >> 10));
            out[o++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = char16_t(cp);
        }
        i += used;
    }
    out[o] = 0;
    return out;
}

const char* ToNarrowRing(const char16_t* text)
{
    if (!text) return nullptr;
    char* out = g_Narrow[g_NarrowNext++ & 7];
    size_t o = 0;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t cp = text[i];
        // A lone surrogate becomes U+FFFD; a terminator after a high surrogate fails the range
        // test.
        if (cp >= 0xD800 && cp < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        char buf[4];
        size_t n;
        if (cp < 0x80) { buf[0] = char(cp); n = 1; }
        else if (cp < 0x800) { buf[0] = char(0xC0 | (cp >> 6)); buf[1] = char(0x80 | (cp & 0x3F)); n = 2; }
        else if (cp < 0x10000) {
            buf[0] = char(0xE0 | (cp >> 12)); buf[1] = char(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = char(0x80 | (cp & 0x3F)); n = 3;
        } else {
            buf[0] = char(0xF0 | (cp >> 18)); buf[1] = char(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = char(0x80 | ((cp >> 6) & 0x3F)); buf[3] = char(0x80 | (cp & 0x3F)); n = 4;
        }
        if (o + n > kSize - 1) break;
        for (size_t k = 0; k < n; ++k) out[o++] = buf[k];
    }
    out[o] = 0;
    return out;
}

} // namespace qz::luabind
