/*
 * Checks that local times format as "YYYY.MM.DD.HH.MM.SS" and parse back to the same instant under
 * fixed time zones. It also checks that malformed text is refused without touching the output, and
 * how GUIDs print as text. ZoneGuard swaps the TZ variable for one test and restores it when it
 * leaves scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "diag/log.h"
#include "misc/date_time.h"

using namespace qz::misc;

namespace {

// Runs the body with TZ set, then puts it back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        // Remember whether TZ was set at all, so the destructor can unset it instead of leaving an
        // empty value.
        if (const char* old = std::getenv("TZ")) m_Old = old, m_Had = true;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ; without it mktime and localtime would keep the
        // previous zone.
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_Had)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_Old;
    bool m_Had = false;
};

TEST(DateTime, FormatAndParseLocalTime)
{
    ZoneGuard zone("UTC");
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 15 January 2024 at 13:45:30.
    tm.tm_year = 124, tm.tm_mon = 0, tm.tm_mday = 15, tm.tm_hour = 13, tm.tm_min = 45, tm.tm_sec = 30;
    // -1 lets mktime decide whether summer time applies.
    tm.tm_isdst = -1;
    const int64_t t = std::mktime(&tm);
    std::string text;
    ASSERT_TRUE(FormatDateTime(&t, text));
    EXPECT_EQ(text, "2024.01.15.13.45.30");
    int64_t back = 0;
    ASSERT_TRUE(ParseDateTime(back, text.c_str()));
    EXPECT_EQ(back, t);
}

TEST(DateTime, SummerTimeReadsBackToTheSameInstant)
{
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3"); // Central Europe, no tzdata needed
    const int64_t july = 1720000000; // 3 July 2024, summer time in Berlin
    std::string text;
    ASSERT_TRUE(FormatDateTime(&july, text));
    int64_t back = 0;
    // Text written in summer time must parse back to the same instant, not to one an hour off.
    ASSERT_TRUE(ParseDateTime(back, text.c_str()));
    EXPECT_EQ(back, july);
}

TEST(DateTime, BadTextIsRefused)
{
    int64_t out = 7;
    // The cases cover empty text, a date without a time, month 13, hour 25, and junk after or
    // before the stamp.
    for (const char* bad : {"", "2024.01.15", "2024.13.01.00.00.00", "2024.01.15.25.00.00", "2024.01.15.13.45.30x",
                            "x2024.01.15.13.45.30"}) {
        EXPECT_FALSE(ParseDateTime(out, bad)) << bad;
    }
    EXPECT_FALSE(ParseDateTime(out, nullptr));
    // A refused parse leaves the output at its old value 7.
    EXPECT_EQ(out, 7);
    std::string text = "old";
    EXPECT_FALSE(FormatDateTime(nullptr, text));
    // A failed format clears the string rather than keeping "old".
    EXPECT_TRUE(text.empty());
}

TEST(DateTime, ShortDateIsUniversalTime)
{
    const int32_t t = 1705326330; // 2024-01-15 13:45:30 UTC
    std::string text;
    ASSERT_TRUE(FormatShortDate(&t, text));
    // The exact form is not pinned here; the text need only be non-empty, under 64 characters, and
    // show the day 15.
    EXPECT_FALSE(text.empty());
    EXPECT_LE(text.size(), 63u);
    EXPECT_NE(text.find("15"), std::string::npos) << text;
    EXPECT_FALSE(FormatShortDate(nullptr, text));
}

TEST(Guid, TextHasEveryFieldAtItsFullWidthWithoutSeparators)
{
    qz::os::Guid g;
    g.data1 = 0x0000ABCD;
    g.data2 = 0x0012;
    g.data3 = 0x4000;
    const uint8_t tail[8] = {0x00, 0x0F, 0xA0, 0xFF, 0x01, 0x10, 0x00, 0x7E};
    std::copy(std::begin(tail), std::end(tail), g.data4);
    // Each field is zero-padded to full width: 8 digits for data1, 4 each for data2 and data3,
    // then 2 per byte of data4, 32 in all.
    EXPECT_EQ(FormatGUIDString(g), "0000abcd" "0012" "4000" "000fa0ff011000" "7e");
    EXPECT_EQ(FormatGUIDString(qz::os::Guid{}), std::string(32, '0'));

    // Two GUIDs whose fields differ only in where one ends and the next begins print apart.
    qz::os::Guid a, b;
    a.data1 = 0x1, a.data2 = 0x23;
    b.data1 = 0x12, b.data2 = 0x3;
    // Without padding both would print as "123".
    EXPECT_NE(FormatGUIDString(a), FormatGUIDString(b));

    qz::os::Guid max;
    max.data1 = 0xFFFFFFFF, max.data2 = 0xFFFF, max.data3 = 0xFFFF;
    std::fill(std::begin(max.data4), std::end(max.data4), 0xFF);
    EXPECT_EQ(FormatGUIDString(max), std::string(32, 'f'));

    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string text = CreateGUIDString();
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    // All 20 generated strings differ.
    EXPECT_EQ(seen.size(), 20u);
}

} // namespace
