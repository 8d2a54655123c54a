/*
 * Tests two bounded UTF-16 formatters that take typed FormatArg lists. StringFormatW handles %s,
 * %d and %i, %f and %%, and prints other letters as text. FormatPrintfW follows printf more
 * closely, with flags, * widths, hex, octal and %c. In both, a conversion whose argument is
 * missing or of the wrong kind writes nothing, output is cut to the given capacity with a
 * terminator, and the returned count equals the written length. The script wrappers
 * MyStringFormatW and StringFormat are checked for their results and their length limits.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>
#include <string>

#include "misc/string_conversion.h"
#include "misc/string_format.h"

namespace {

using qz::misc::FormatArg;
using qz::misc::StringFormatW;

// Converts back to UTF-8 so expectations and failure messages can be written as narrow text.
std::string Narrow(const char16_t* text) { return qz::misc::WideToUtf8(text); }

TEST(StringFormatW, TableOfFormats)
{
    struct Case {
        const char16_t* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // A trailing %, or an unfinished spec such as %05 at the end, is dropped from the output
    // instead of printed.
    const Case cases[] = {
        {u"plain", {}, "plain"},
        {u"%5s|", {u"ab"}, "   ab|"},
        {u"%1s|", {u"abc"}, "abc|"},
        {u"%.1s|", {u"abc"}, "abc|"}, // precision has no effect on text
        {u"%03d", {7}, "007"},
        {u"%3d|", {7}, "  7|"},
        {u"%d", {-12}, "-12"},
        {u"%05d", {-12}, "-0012"},
        {u"%5d", {-12}, "  -12"},
        {u"%i %ld", {-2147483647 - 1, 2147483647}, "-2147483648 2147483647"},
        {u"%.2f", {1.5}, "1.50"},
        {u"%f", {0.25}, "0.250000"},
        {u"%8.3f|", {-3.14159}, "  -3.142|"},
        {u"%08.3f", {-3.14159}, "-003.142"},
        {u"%.0f", {2.5}, "2"},
        {u"%.f", {7.75}, "8"},
        {u"%lf", {1.0}, "1.000000"},
        {u"100%%", {}, "100%"},
        {u"end%", {}, "end"},
        {u"cut%05", {}, "cut"},
        {u"%x%u!", {5}, "xu!"}, // not ours: the letter is text, no argument used
        {u"%s and %s", {u"one", u"two"}, "one and two"},
        {u"%d-%d", {3, 4}, "3-4"},
        {u"%.3f", {1e300}, "100000000000000005250476025520"}, // cut to 30 characters
        {u"%f", {std::numeric_limits<double>::infinity()}, "inf"},
    };
    for (const Case& c : cases) {
        char16_t out[128];
        const size_t n = qz::misc::StringFormatWArgs(out, 128, c.format, c.args);
        EXPECT_EQ(Narrow(out), c.expected) << Narrow(c.format);
        // The returned count must equal the length up to the terminator.
        EXPECT_EQ(n, std::u16string(out).size());
    }
}

TEST(StringFormatW, MissingOrMismatchedArgumentsWriteNothing)
{
    char16_t out[64];
    // Neither 5 nor 6 fits %s, so only the brackets are written: 2 units.
    EXPECT_EQ(StringFormatW(out, 64, u"[%s]", 5, 6), 2u);
    EXPECT_EQ(Narrow(out), "[]");
    EXPECT_EQ(StringFormatW(out, 64, u"[%d][%s][%d]", u"text"), 6u); // the text is used up by %d
    EXPECT_EQ(Narrow(out), "[][][]");
    // %f is given the int 3 and %d the double 2.0, so both write nothing and only the space
    // between them remains.
    StringFormatW(out, 64, u"%f %d", 3, 2.0);
    EXPECT_EQ(Narrow(out), " ");
    StringFormatW(out, 64, u"%s", static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(Narrow(out), "");
    // Only the first %d has an argument; the two later ones write nothing, leaving "1" and the two
    // spaces.
    StringFormatW(out, 64, u"%d %d %d", 1);
    EXPECT_EQ(Narrow(out), "1  ");
}

TEST(StringFormatW, OutputIsBoundedAndTerminated)
{
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    // Capacity 5 holds four characters and the terminator at out[4]; out[5] keeps its fill, so
    // nothing is written past the capacity.
    EXPECT_EQ(StringFormatW(out, 5, u"abcdefg"), 4u);
    EXPECT_EQ(Narrow(out), "abcd");
    EXPECT_EQ(out[5], u'#');

    EXPECT_EQ(StringFormatW(out, 0, u"abc"), 0u);
    EXPECT_EQ(out[0], u'a'); // capacity 0 writes nothing at all
    // Capacity 1 has room for the terminator alone.
    EXPECT_EQ(StringFormatW(out, 1, u"abc"), 0u);
    EXPECT_EQ(out[0], 0);

    const struct {
        const char16_t* format;
        FormatArg arg;
    } wide[] = {{u"%999999999s", u"x"}, {u"%0999999d", 1}, {u"%99999.99999f", 1.0}, {u"%7s", u"abcdefghijk"}};
    // A huge width, a huge zero-padded width, a huge precision, and a text longer than its width
    // are each cut at capacity 6 to five units and a terminator, and out[6] keeps its fill.
    for (const auto& c : wide) {
        std::fill(std::begin(out), std::end(out), u'#');
        EXPECT_EQ(qz::misc::StringFormatWArgs(out, 6, c.format, {&c.arg, 1}), 5u) << Narrow(c.format);
        EXPECT_EQ(out[5], 0);
        EXPECT_EQ(out[6], u'#');
    }
}

TEST(StringFormatW, ScriptServices)
{
    using qz::misc::MyStringFormatW;
    using qz::misc::StringFormat;
    EXPECT_EQ(MyStringFormatW(u"Hello, %s!", u"player"), u"Hello, player!");
    EXPECT_EQ(StringFormat(u"%s%%", u"50"), u"50%");
    EXPECT_EQ(StringFormat(u"%02d:%02d", 5, 7), u"05:07");
    // Script-supplied formats that ask for the wrong types read nothing they were not given.
    EXPECT_EQ(StringFormat(u"%s%s%f", 1, 2), u"");
    EXPECT_EQ(StringFormat(u"%d%d", u"text"), u"");

    const std::u16string longText(5000, u'x');
    // MyStringFormatW results stop at 2047 units and StringFormat at 1023, even when the long text
    // is the format itself.
    EXPECT_EQ(MyStringFormatW(u"%s", longText).size(), 2047u);
    EXPECT_EQ(StringFormat(u"%s", longText).size(), 1023u);
    EXPECT_EQ(StringFormat(longText, 1, 2).size(), 1023u);
}

} // namespace

namespace {

TEST(FormatPrintfW, TableOfConversions)
{
    struct Case {
        const char16_t* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // A negative * width becomes left alignment (-3 gives "1  "), %5% prints one %, a null text
    // prints (null), %#x and %#o of 0 get no prefix, and %n, %p, %e and %S each use up their
    // argument and write nothing, so the later %d gets 5.
    const Case cases[] = {
        {u"%d%%", {50}, "50%"},
        {u"%03d|%-4d|%+d|% d|%+ d", {7, 7, 7, 7, 7}, "007|7   |+7| 7|+7"},
        {u"%u %x %X %o", {-1, 255, 255, 8}, "4294967295 ff FF 10"},
        {u"%#x %#X %#o %#x %#o", {255, 255, 8, 0, 0}, "0xff 0XFF 010 0 0"},
        {u"%.3d|%.0d|%5.3d|%-05d|%05.2d", {7, 0, -7, 3, 3}, "007|| -007|3    |   03"},
        {u"%08x|%-8X|", {0xbeef, 0xbeef}, "0000beef|BEEF    |"},
        {u"%c%c%3c|%-2c|", {72, 0x42F, u'x', u'y'}, "H\xD0\xAF  x|y |"},
        {u"[%5s][%-5s][%.2s][%5.1s]", {u"ab", u"ab", u"abc", u"abc"}, "[   ab][ab   ][ab][    a]"},
        {u"%*d|%-*d|%.*d", {4, 1, 3, 2, 3, 5}, "   1|2  |005"},
        {u"%*d|", {-3, 1}, "1  |"},
        {u"%ld %hd %lld %I64d %I32d %hhd", {1, 2, 3, 4, 5, 6}, "1 2 3 4 5 6"},
        {u"%i", {-2147483647 - 1}, "-2147483648"},
        {u"%5%|", {}, "%|"},
        {u"%s", {u"text"}, "text"},
        {u"%s", {static_cast<const char16_t*>(nullptr)}, "(null)"},
        {u"%.2f", {1.5}, "1.50"},
        // What no argument fits writes nothing and never reads beyond the list.
        {u"[%d][%s][%c]", {u"text", 5, u"x"}, "[][][]"},
        {u"[%s %s %s]", {u"a"}, "[a  ]"},
        {u"[%n][%p][%e][%S]|%d", {1, 2, 3, 4, 5}, "[][][][]|5"},
        {u"[%y][%k]%d", {9}, "[][]9"}, // no conversion: nothing read, nothing written
        {u"cut%05", {}, "cut"},
        {u"end%", {}, "end"},
    };
    for (const Case& c : cases) {
        char16_t out[128];
        const size_t n = qz::misc::FormatPrintfWArgs(out, 128, c.format, c.args);
        EXPECT_EQ(Narrow(out), c.expected) << Narrow(c.format);
        EXPECT_EQ(n, std::u16string(out).size()) << Narrow(c.format);
    }
}

TEST(FormatPrintfW, OutputIsBoundedByItsCapacity)
{
    std::vector<char16_t> out(32768, u'#');
    const std::u16string big(40000, u'x');
    const FormatArg args[] = {big};
    // A 40000-unit text going into 32768 units gives 32767 units plus the terminator at
    // out[32767].
    EXPECT_EQ(qz::misc::FormatPrintfWArgs(out.data(), 32768, u"%s", args), 32767u);
    EXPECT_EQ(out[32767], 0);
    const FormatArg width[] = {1};
    // A width of two billion is cut at capacity 16 to 15 units; capacity 0 writes and counts
    // nothing.
    EXPECT_EQ(qz::misc::FormatPrintfWArgs(out.data(), 16, u"%2000000000d", width), 15u);
    EXPECT_EQ(qz::misc::FormatPrintfWArgs(out.data(), 0, u"x", {}), 0u);
}

} // namespace
