#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace qz::misc {

// One typed argument of StringFormatW. The formatter checks each conversion against the type of
// its argument, so a format that comes from data or scripts can never read the wrong type.
class FormatArg {
public:
    enum Kind { Text, Int, Double };

    FormatArg(const char16_t* text) : m_Kind(Text), m_Text(text) {}
    FormatArg(const std::u16string& text) : m_Kind(Text), m_Text(text.c_str()) {}
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    FormatArg(I value) : m_Kind(Int), m_Int(int32_t(value)) {}
    FormatArg(double value) : m_Kind(Double), m_Double(value) {}

    Kind GetKind() const { return m_Kind; }
    const char16_t* GetText() const { return m_Text; }
    int32_t GetInt() const { return m_Int; }
    double GetDouble() const { return m_Double; }

private:
    Kind m_Kind;
    union {
        const char16_t* m_Text;
        int32_t m_Int;
        double m_Double;
    };
};

// The framework's wide formatter: a sequential subset of printf with '0', width, '.precision',
// 'l' and the conversions s (right-aligned in the width), d, i and f; "%%" writes '%', any other
// letter is written as text. Numbers are written in the C locale. Writes at most capacity - 1
// characters and always a terminating zero (nothing at all for capacity 0); returns the count
// written. A conversion whose argument is missing or of another type writes nothing.
size_t StringFormatWArgs(char16_t* output, size_t capacity, const char16_t* format, std::span<const FormatArg> args);

template <class... Args>
size_t StringFormatW(char16_t* output, size_t capacity, const char16_t* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return StringFormatWArgs(output, capacity, format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return StringFormatWArgs(output, capacity, format, list);
    }
}

// The C library's wide printf as scripts know it: flags '-', '+', ' ', '#' and '0', a width and a
// precision (digits or '*', taken from an integer argument), any length modifier (ignored), and
// the conversions s (wide text), d, i, u, o, x, X, c (integers), f (doubles) and "%%". A
// conversion whose argument is missing or of another type, and one with an unknown letter, write
// nothing; an unknown letter reads no argument. Same output bounds as StringFormatWArgs.
size_t FormatPrintfWArgs(char16_t* output, size_t capacity, const char16_t* format, std::span<const FormatArg> args);

// The formatting services offered to scripts.
std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& text); // 2048 characters
std::u16string StringFormat(const std::u16string& format, const std::u16string& text);    // 1024 characters
std::u16string StringFormat(const std::u16string& format, int first, int second);         // 1024 characters

} // namespace qz::misc
