/*
 * Tests the UTF-8, UTF-16, code-page and ring-buffer converters, checking both their output and
 * how many log lines each failure writes. The ConversionTest fixture opens the log in a new
 * temporary folder before each test and closes it before the folder goes, so every test starts
 * with an empty log. LogLines counts newlines after the first line, the one written on opening.
 * Success cases expect no new lines, and each failing conversion expects exactly one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

using namespace qz::misc;

// Sends the log to a temporary file for the test and counts the lines written after "log created".
class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_string_conversion_");
        m_Path = (*m_Folder / "qz_string_conversion_test.qzlog").string();
        ASSERT_TRUE(qz::diag::CLog::Instance().Open(m_Path));
    }
    void TearDown() override
    {
        // Closing first means the log file is no longer held open when the TempFolder is
        // destroyed.
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    std::string LogAfterOpen()
    {
        std::string text = qz::testing::ReadLog(m_Path);
        // If there is no newline, find returns npos and npos + 1 wraps to 0, so the whole text is
        // kept.
        return text.substr(text.find('\n') + 1);
    }
    int LogLines()
    {
        std::string text = LogAfterOpen();
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    std::optional<qz::testing::TempFolder> m_Folder;
    std::string m_Path;
};

TEST_F(ConversionTest, Utf8RoundTrip)
{
    const std::string utf8 = "Az \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF";
    const std::u16string wide = u"Az \u00E9 \u20AC \U0001F600 \uFFFF";
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(WideToUtf8(wide), utf8);
    // The ANSI converters are held to the same answers as the UTF-8 ones for this text.
    EXPECT_EQ(AnsiToWide(utf8), wide);
    EXPECT_EQ(WideToAnsi(wide), utf8);
    // The length comes from the std::string, not a terminator, so the byte after the embedded NUL
    // must be converted too.
    EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf8ToWide(""), u"");
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(ConversionTest, InvalidUtf8GivesEmptyAndOneLogLine)
{
    const char* bad[] = {
        "\x80",             // lone continuation byte
        "ab\xC3",           // cut sequence
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong, three bytes
        "\xED\xA0\x80",     // encoded surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",             // never valid
        "\xE2\x28\xA1",     // bad continuation
    };
    for (const char* text : bad) {
        const int before = LogLines();
        EXPECT_EQ(Utf8ToWide(text), u"") << text;
        EXPECT_EQ(AnsiToWide(text), u"") << text;
        // Each bad text goes through both Utf8ToWide and AnsiToWide, so two new lines mean one per
        // failing call.
        EXPECT_EQ(LogLines(), before + 2) << text;
    }
    // The exact prefix the log writes for this failure is matched, not just any new line.
    EXPECT_NE(LogAfterOpen().find("[misc][3]: Utf8ToWide: invalid UTF-8 at byte"), std::string::npos);
}

TEST_F(ConversionTest, UnpairedSurrogateGivesEmptyAndOneLogLine)
{
    // A lone high surrogate, a low surrogate with no high one before it, and a high surrogate
    // followed by an ordinary letter.
    const std::u16string bad[] = {std::u16string(1, char16_t(0xD800)), std::u16string(u"a") + char16_t(0xDC00),
                                  std::u16string(1, char16_t(0xD83D)) + u"x"};
    for (const auto& text : bad) {
        const int before = LogLines();
        EXPECT_EQ(WideToUtf8(text), "");
        EXPECT_EQ(LogLines(), before + 1);
    }
}

TEST_F(ConversionTest, CodePageRoundTrips)
{
    // "Привет" in Windows-1251, "café" in Windows-1252.
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    EXPECT_EQ(CodePageToWide(cp1251, 1251), u"Привет");
    EXPECT_EQ(WideToCodePage(u"Привет", 1251), cp1251);
    EXPECT_EQ(CodePageToWide("caf\xE9", 1252), u"café");
    EXPECT_EQ(WideToCodePage(u"café", 1252), "caf\xE9");
    EXPECT_EQ(CodePageToWide("\xC3\xA9", 65001), u"é");
    EXPECT_EQ(CodePageToWide("\xC3\xA9", 0), u"é");
    EXPECT_EQ(WideToCodePage(u"\U0001F600", 65001), "\xF0\x9F\x98\x80");

    std::string longText;
    std::u16string longWide;
    // 300 copies give 1800 bytes in and 1800 units out, so long inputs are checked as well as
    // short ones.
    for (int i = 0; i < 300; ++i) {
        longText += cp1251;
        longWide += u"Привет";
    }
    EXPECT_EQ(CodePageToWide(longText, 1251), longWide);
    EXPECT_EQ(WideToCodePage(longWide, 1251), longText);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(ConversionTest, CodePageFailuresGiveEmptyAndOneLogLine)
{
    EXPECT_EQ(WideToCodePage(u"日本", 1252), ""); // not representable
    EXPECT_EQ(LogLines(), 1);
    EXPECT_EQ(CodePageToWide("abc", 99999), u""); // no such code page
    EXPECT_EQ(LogLines(), 2);
    EXPECT_EQ(WideToCodePage(std::u16string(1, char16_t(0xD800)), 1251), "");
    EXPECT_EQ(LogLines(), 3);
    EXPECT_EQ(CodePageToWide("\xFF", 65001), u"");
    EXPECT_EQ(LogLines(), 4);
    EXPECT_NE(LogAfterOpen().find("code page 99999"), std::string::npos);
}

TEST_F(ConversionTest, RingBuffersRotateEveryEightCalls)
{
    const char16_t* first = ToWideRing("one");
    EXPECT_EQ(std::u16string(first), u"one");
    const char16_t* seen[8] = {first};
    // The seven further calls fill the other buffers; none may return the first pointer, and the
    // first text must stay intact until the ninth call.
    for (int i = 1; i < 8; ++i) {
        seen[i] = ToWideRing("x");
        EXPECT_NE(seen[i], first);
    }
    EXPECT_EQ(std::u16string(first), u"one"); // still valid after seven more calls
    EXPECT_EQ(ToWideRing("ninth"), first);    // the ninth reuses the first buffer
    EXPECT_EQ(std::u16string(first), u"ninth");

    EXPECT_EQ(ToNarrowRing(nullptr), nullptr);
    EXPECT_STREQ(ToNarrowRing(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(std::u16string(ToWideRing(nullptr)), u"");
}

TEST_F(ConversionTest, RingConvertersCutLongTextOnCharacterBoundary)
{
    const std::string longAscii(2000, 'a');
    EXPECT_EQ(std::u16string(ToWideRing(longAscii.c_str())).size(), 511u);

    // 255 'a' then emoji pairs: the pair that would straddle unit 511 is left out whole.
    std::string mixed(255, 'a');
    // 255 units of 'a' leave 256 units below the cut at 511, room for 128 surrogate pairs. The
    // 129th pair is dropped whole, giving 255 + 256 = 511 units and 255 + 128 × 4 bytes back in
    // UTF-8.
    for (int i = 0; i < 200; ++i)
        mixed += "\xF0\x9F\x98\x80";
    std::u16string w = ToWideRing(mixed.c_str());
    EXPECT_EQ(w.size(), 511u);
    EXPECT_EQ(WideToUtf8(w).size(), 255u + 128u * 4u);

    // Three-byte characters never split when narrowed into 511 bytes.
    std::u16string euros(400, u'\u20AC');
    // 400 euros need 1200 bytes; 170 whole characters take 510 bytes, and the 171st would need
    // 513, so it is left out.
    std::string narrow = ToNarrowRing(euros.c_str());
    EXPECT_EQ(narrow.size(), 510u);
    EXPECT_EQ(Utf8ToWide(narrow).size(), 170u);

    // An unpaired low surrogate being narrowed and a cut UTF-8 sequence being widened each give
    // empty text and log one line.
    const int before = LogLines();
    EXPECT_STREQ(ToNarrowRing(std::u16string(1, char16_t(0xDFFF)).c_str()), "");
    EXPECT_EQ(std::u16string(ToWideRing("\xC3")), u"");
    EXPECT_EQ(LogLines(), before + 2);
}

} // namespace
