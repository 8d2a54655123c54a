#include "misc/string_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

} // namespace

size_t StringFormatWArgs(char16_t* output, size_t capacity, const char16_t* format, std::span<const FormatArg> args)
{
    if (capacity == 0 || !output)
        return 0;
    COutput out(output, capacity);
    if (!format)
        return out.Finish();

    size_t nextArg = 0;
    const auto take = [&](FormatArg::Kind kind) -> const FormatArg* {
        if (nextArg >= args.size())
            return nullptr;
        const FormatArg& arg = args[nextArg++];
        return arg.GetKind() == kind ? &arg : nullptr;
    };

    const char16_t* p = format;
    while (*p && !out.Full()) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (*p == 0)
            break; // a '%' at the very end is dropped
        if (*p == u'%') {
            out.Put(u'%');
            ++p;
            continue;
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
            break; // the format ended inside a conversion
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
    }
    return out.Finish();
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
