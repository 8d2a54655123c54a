#include "misc/string_format.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace qz::misc {
namespace {

// Bounded output: keeps room for the terminating zero and silently drops what does not fit.
class COutput {
public:
    COutput(char16_t* buffer, size_t capacity) : m_Buffer(buffer), m_Limit(capacity - 1) {}
    void Put(char16_t c)
    {
        if (m_Count < m_Limit)
            m_Buffer[m_Count++] = c;
    }
    void Fill(char16_t c, size_t count)
    {
        count = std::min(count, m_Limit - m_Count);
        for (size_t i = 0; i < count; ++i)
            m_Buffer[m_Count++] = c;
    }
    bool Full() const { return m_Count >= m_Limit; }
    size_t Finish()
    {
        m_Buffer[m_Count] = 0;
        return m_Count;
    }

private:
    char16_t* m_Buffer;
    size_t m_Limit;
    size_t m_Count = 0;
};

// The arguments in order. A conversion takes its argument even when the kind differs (then it
// gets none), so the next conversion gets the next argument.
class ArgumentList {
public:
    explicit ArgumentList(std::span<const FormatArg> args) : m_Args(args) {}
    const FormatArg* Take(FormatArg::Kind kind)
    {
        if (m_Next >= m_Args.size())
            return nullptr;
        const FormatArg& arg = m_Args[m_Next++];
        return arg.GetKind() == kind ? &arg : nullptr;
    }

private:
    std::span<const FormatArg> m_Args;
    size_t m_Next = 0;
};

// Reads decimal digits, saturating well above any useful width or precision.
size_t ReadNumber(const char16_t*& p)
{
    size_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = std::min<size_t>(value * 10 + size_t(*p - u'0'), 1u << 20);
        ++p;
    }
    return value;
}

void WriteText(COutput& out, const char16_t* text, size_t width)
{
    if (!text)
        return;
    size_t length = 0;
    while (text[length] && length < width)
        ++length;
    if (length < width)
        out.Fill(u' ', width - length);
    for (; *text && !out.Full(); ++text)
        out.Put(*text);
}

// Pads a number to the width: zero padding goes between the sign and the digits.
void WritePadded(COutput& out, const char* text, size_t length, size_t width, bool zero)
{
    const bool negative = length > 0 && text[0] == '-';
    if (length < width) {
        if (zero && negative) {
            out.Put(u'-');
            ++text;
            --length;
            --width;
        }
        out.Fill(zero ? u'0' : u' ', width - length);
    }
    for (size_t i = 0; i < length; ++i)
        out.Put(char16_t(uint8_t(text[i])));
}

void WriteInt(COutput& out, int32_t value, size_t width, bool zero)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    WritePadded(out, digits, size_t(result.ptr - digits), width, zero);
}

// Fixed notation in the C locale, cut to 30 characters as the formatter's own field is.
void WriteDouble(COutput& out, double value, size_t width, bool hasPrecision, size_t precision, bool zero)
{
    constexpr size_t kField = 30;
    precision = hasPrecision ? std::min<size_t>(precision, 100) : 6;
    char number[512];
    const auto result = std::to_chars(number, number + sizeof(number), value, std::chars_format::fixed, int(precision));
    if (result.ec != std::errc())
        return;
    size_t length = size_t(result.ptr - number);
    if (!std::isfinite(value))
        zero = false;

    char field[kField];
    size_t used = 0;
    const auto put = [&](char c) {
        if (used < kField)
            field[used++] = c;
    };
    const bool negative = number[0] == '-';
    width = std::min(width, kField);
    if (length < width) {
        if (zero && negative)
            put('-');
        for (size_t i = length; i < width; ++i)
            put(zero ? '0' : ' ');
    }
    for (size_t i = (length < width && zero && negative) ? 1 : 0; i < length; ++i)
        put(number[i]);
    for (size_t i = 0; i < used; ++i)
        out.Put(char16_t(field[i]));
}

// One conversion of FormatPrintfWArgs: flags, width and precision as read from the format.
struct PrintfSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
};

// Writes a field: left padding (spaces, or zeros between prefix and body), the prefix, the body,
// right padding.
void WriteField(COutput& out, const PrintfSpec& spec, std::u16string_view prefix, const char* body, size_t bodyLength,
                size_t zeros)
{
    const size_t length = prefix.size() + zeros + bodyLength;
    const size_t pad = spec.width > length ? spec.width - length : 0;
    if (!spec.left && !spec.zero) out.Fill(u' ', pad);
    for (char16_t c : prefix) out.Put(c);
    out.Fill(u'0', zeros + (!spec.left && spec.zero ? pad : 0));
    for (size_t i = 0; i < bodyLength; ++i) out.Put(char16_t(uint8_t(body[i])));
    if (spec.left) out.Fill(u' ', pad);
}

void WritePrintfInt(COutput& out, PrintfSpec spec, char16_t letter, int32_t value)
{
    const bool isSigned = letter == u'd' || letter == u'i';
    const uint32_t magnitude = isSigned && value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    const int base = letter == u'o' ? 8 : (letter == u'x' || letter == u'X') ? 16 : 10;
    char digits[16];
    size_t length = 0;
    if (!(spec.hasPrecision && spec.precision == 0 && magnitude == 0)) {
        const auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
        length = size_t(r.ptr - digits);
        if (letter == u'X')
            for (size_t i = 0; i < length; ++i) digits[i] = char(std::toupper(uint8_t(digits[i])));
    }
    size_t zeros = spec.hasPrecision && spec.precision > length ? spec.precision - length : 0;
    std::u16string_view prefix;
    if (isSigned) prefix = value < 0 ? u"-" : spec.plus ? u"+" : spec.space ? u" " : u"";
    else if (spec.alternate && base == 16 && magnitude != 0) prefix = letter == u'x' ? u"0x" : u"0X";
    else if (spec.alternate && base == 8 && zeros == 0 && (length == 0 || digits[0] != '0')) zeros = 1;
    if (spec.hasPrecision) spec.zero = false; // a precision turns zero padding off
    WriteField(out, spec, prefix, digits, length, zeros);
}

void WritePrintfText(COutput& out, const PrintfSpec& spec, const char16_t* text)
{
    size_t length = 0;
    const size_t limit = spec.hasPrecision ? spec.precision : SIZE_MAX;
    while (length < limit && text[length]) ++length;
    const size_t pad = spec.width > length ? spec.width - length : 0;
    if (!spec.left) out.Fill(u' ', pad);
    for (size_t i = 0; i < length && !out.Full(); ++i) out.Put(text[i]);
    if (spec.left) out.Fill(u' ', pad);
}

// Copies the format's plain text and hands each conversion, just past its '%', to `convert`, which
// reads it, writes its text and gives false when the format ended inside it. Writes at most
// capacity - 1 characters and always the terminating zero.
template <class Convert>
size_t RunFormat(char16_t* output, size_t capacity, const char16_t* format, Convert convert)
{
    if (capacity == 0 || !output)
        return 0;
    COutput out(output, capacity);
    if (!format)
        return out.Finish();
    const char16_t* p = format;
    while (*p && !out.Full()) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (!convert(p, out))
            break;
    }
    return out.Finish();
}

} // namespace

size_t StringFormatWArgs(char16_t* output, size_t capacity, const char16_t* format, std::span<const FormatArg> args)
{
    ArgumentList list(args);
    const auto take = [&](FormatArg::Kind kind) { return list.Take(kind); };
    return RunFormat(output, capacity, format, [&](const char16_t*& p, COutput& out) {
        if (*p == 0)
            return false; // a '%' at the very end is dropped
        if (*p == u'%') {
            out.Put(u'%');
            ++p;
            return true;
        }
        bool zero = false;
        if (*p == u'0') {
            zero = true;
            ++p;
        }
        const size_t width = std::min(ReadNumber(p), capacity);
        bool hasPrecision = false;
        size_t precision = 0;
        if (*p == u'.') {
            ++p;
            hasPrecision = true;
            precision = ReadNumber(p);
        }
        if (*p == u'l')
            ++p;
        const char16_t letter = *p;
        if (letter == 0)
            return false; // the format ended inside a conversion
        ++p;
        switch (letter) {
        case u's':
            if (const FormatArg* arg = take(FormatArg::Text))
                WriteText(out, arg->GetText(), width);
            break;
        case u'd':
        case u'i':
            if (const FormatArg* arg = take(FormatArg::Int))
                WriteInt(out, arg->GetInt(), width, zero);
            break;
        case u'f':
            if (const FormatArg* arg = take(FormatArg::Double))
                WriteDouble(out, arg->GetDouble(), width, hasPrecision, precision, zero);
            break;
        default:
            out.Put(letter); // not a conversion of ours: the letter is plain text
            break;
        }
        return true;
    });
}

size_t FormatPrintfWArgs(char16_t* output, size_t capacity, const char16_t* format, std::span<const FormatArg> args)
{
    ArgumentList list(args);
    const auto take = [&](FormatArg::Kind kind) { return list.Take(kind); };
    // '*' reads the number from an integer argument; a missing or other argument gives none.
    const auto readCount = [&](const char16_t*& p, bool& negative) -> size_t {
        negative = false;
        if (*p != u'*')
            return std::min(ReadNumber(p), capacity);
        ++p;
        const FormatArg* arg = take(FormatArg::Int);
        if (!arg)
            return 0;
        const int32_t n = arg->GetInt();
        negative = n < 0;
        return std::min<size_t>(negative ? 0u - uint32_t(n) : uint32_t(n), capacity);
    };

    return RunFormat(output, capacity, format, [&](const char16_t*& p, COutput& out) {
        PrintfSpec spec;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'+') spec.plus = true;
            else if (*p == u' ') spec.space = true;
            else if (*p == u'#') spec.alternate = true;
            else if (*p == u'0') spec.zero = true;
            else break;
        }
        bool negative = false;
        spec.width = readCount(p, negative);
        if (negative) spec.left = true; // a negative '*' width aligns left
        if (*p == u'.') {
            ++p;
            spec.precision = readCount(p, negative);
            spec.hasPrecision = !negative; // a negative '*' precision counts as none
        }
        if (spec.left) spec.zero = false;
        for (;;) {
            if (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'w' || *p == u'j' || *p == u'z' || *p == u't' ||
                *p == u'q') {
                ++p;
            } else if (*p == u'I') {
                ++p;
                if ((p[0] == u'3' && p[1] == u'2') || (p[0] == u'6' && p[1] == u'4')) p += 2;
            } else {
                break;
            }
        }
        const char16_t letter = *p;
        if (letter == 0)
            return false; // the format ended inside a conversion
        ++p;
        switch (letter) {
        case u'%':
            out.Put(u'%');
            break;
        case u's':
            if (const FormatArg* arg = take(FormatArg::Text))
                WritePrintfText(out, spec, arg->GetText() ? arg->GetText() : u"(null)");
            break;
        case u'c':
            if (const FormatArg* arg = take(FormatArg::Int)) {
                // A zero character would end the text: it writes nothing.
                const char16_t unit[2] = {char16_t(arg->GetInt()), 0};
                PrintfSpec one = spec;
                one.hasPrecision = false;
                WritePrintfText(out, one, unit);
            }
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            if (const FormatArg* arg = take(FormatArg::Int))
                WritePrintfInt(out, spec, letter, arg->GetInt());
            break;
        case u'f':
        case u'F':
            if (const FormatArg* arg = take(FormatArg::Double))
                WriteDouble(out, arg->GetDouble(), spec.width, spec.hasPrecision, spec.precision, spec.zero);
            break;
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        case u'p':
        case u'n':
        case u'S':
        case u'C':
        case u'Z':
            take(FormatArg::Double); // takes its argument but writes nothing (never a write through %n)
            break;
        default:
            break; // not a conversion: nothing is read or written
        }
        return true;
    });
}

std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& text)
{
    char16_t buffer[2048];
    const size_t n = StringFormatW(buffer, 2048, format.c_str(), text);
    return std::u16string(buffer, n);
}

std::u16string StringFormat(const std::u16string& format, const std::u16string& text)
{
    char16_t buffer[1024];
    const size_t n = StringFormatW(buffer, 1024, format.c_str(), text);
    return std::u16string(buffer, n);
}

std::u16string StringFormat(const std::u16string& format, int first, int second)
{
    char16_t buffer[1024];
    const size_t n = StringFormatW(buffer, 1024, format.c_str(), first, second);
    return std::u16string(buffer, n);
}

} // namespace qz::misc
